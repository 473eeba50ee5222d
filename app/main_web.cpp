// morbilantesca in a browser tab (built with emscripten; see web/).
//
// The pictures are embedded in the build under /game; the leaderboard lives in /board, which
// the page keeps in the browser's storage. When the game ends (its closing menu) or meets a
// fault, the page shows one line saying so.
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "app/program_state.h"
#include "caption/cues.h"
#include "console/console.h"
#include "hosts/web/web_host.h"
#include "platform/file_places.h"
#include "ranking/board.h"
#include "ranking/leaderboard.h"

extern "C" void morbi_page_ended(int status, const char* why);

namespace {

// The leaderboard folder is /board/morbilantesca, seeded from the shipped file as the desktop's
// data folder is; nothing is ever written under /game.
morbi::PlaceInputs page_places() {
  morbi::PlaceInputs in;
  in.current_dir = "/";
  in.executable_dir = "/game";
  in.xdg_data_home = "/board";
  in.board_file = morbi::kLeaderboardFile;
  in.marker_picture = morbi::kTitlePageFile;
  return in;
}

// A parameter as the page's one line about it shows it.
std::string shortened(const std::string& text) {
  constexpr std::size_t kShown = 40;
  return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

// The window's size and full screen, and the command line's help and version, are nothing a page
// can do (its full screen is the player's F11): the page knows no such option.
constexpr std::string_view kNotOnThePage[] = {"help", "version", "fullscreen", "window", "scale"};

// The page passes its address's parameters as options ("?clock=10:20:30" as --clock 10:20:30,
// "?lesson" as --lesson, "?lab" as --lab), read by the same table as the window's command line,
// less the window's own options. One that is not understood is reported on the page and the game
// plays without it.
morbi::ProgramOptions page_options(int argc, char** argv) {
  morbi::ProgramOptions options;
  std::vector<morbi::OptionSpec> specs = morbi::program_option_specs(options);
  std::erase_if(specs, [](const morbi::OptionSpec& spec) {
    return std::find(std::begin(kNotOnThePage), std::end(kNotOnThePage), spec.name) != std::end(kNotOnThePage);
  });
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    std::optional<std::string> value;
    if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) value = argv[++i];
    const std::string name = option.rfind("--", 0) == 0 ? option.substr(2) : option;
    try {
      morbi::apply_option(specs, name, value ? std::optional<std::string_view>(*value) : std::nullopt);
    } catch (const morbi::OptionError& e) {
      std::cerr << "morbilantesca: ?" << shortened(name) << (value ? "=" + shortened(*value) : "") << " is left out ("
                << e.what() << ")\n";
    }
  }
  return options;
}

int run(int argc, char** argv) {
  const morbi::ProgramOptions options = page_options(argc, argv);
  // The captions: ?captions=, else the page's last choice, else ?lang=, else the browser's
  // language; the palette: ?palette=, else the page's last choice.
  const morbi::CaptionChoice captions = morbi::starting_captions(
      options.captions, morbi::WebHost::remembered_captions(), options.lang, morbi::WebHost::page_locale());
  const morbi::Palette palette =
      options.palette.value_or(morbi::WebHost::remembered_palette().value_or(morbi::Palette::Standard));
  morbi::WebHost host(morbi::game_file_places(page_places()), options.clock, palette, captions);
  host.set_type_ahead(options.type_ahead.value_or(morbi::TypeAhead::Keep), morbi::cues::typed_ahead_words());
  morbi::Console con(host);
  morbi::Program p(con);
  p.start.lesson_only = options.lesson;
  p.start.skip_march = options.no_march;
  p.start.ask_board_reset = options.ask_board_reset.value_or(true);
  p.start.lab = options.lab;
  // A result the browser's storage refused is kept by the game and saved again (merged with
  // the board as it is stored then) once storage takes it.
  host.on_unstored([&]() {
    if (!p.ranking.unsaved_results.empty()) morbi::save_leaderboard(con, p.ranking);
  });
  int status = 0;
  try {
    morbi::program_entry(p);
    throw std::runtime_error("the program returned without ending");
  } catch (const morbi::ProgramEnd& end) {
    status = end.status;
  }
  morbi_page_ended(status, "");
  host.keep_storing();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const morbi::ProgramEnd& end) {
    morbi_page_ended(end.status, "");
    return end.status;
  } catch (const std::exception& e) {
    morbi_page_ended(1, e.what());
  } catch (...) {
    morbi_page_ended(1, "unexpected failure");
  }
  return 1;
}
