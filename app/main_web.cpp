// morbilantesca in a browser tab (built with emscripten; see web/).
//
// The pictures are embedded in the build under /game; the leaderboard lives in /board, which
// the page keeps in the browser's storage. When the game ends (its closing menu) or meets a
// fault, the page shows one line saying so.
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/program.h"
#include "app/program_state.h"
#include "caption/cues.h"
#include "console/console.h"
#include "console/web/web_host.h"
#include "platform/file_places.h"
#include "ranking/board.h"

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

// The page passes its address's parameters as options ("?clock=10:20:30" as --clock 10:20:30,
// "?lesson" as --lesson), read by the same table as the window's command line. One that is not
// understood is reported on the page and the game plays without it.
morbi::ProgramOptions page_options(int argc, char** argv) {
  morbi::ProgramOptions options;
  const std::vector<morbi::OptionSpec> specs = morbi::program_option_specs(options);
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    std::optional<std::string> value;
    if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) value = argv[++i];
    const std::string name = option.rfind("--", 0) == 0 ? option.substr(2) : option;
    try {
      morbi::apply_option(specs, name, value ? std::optional<std::string_view>(*value) : std::nullopt);
    } catch (const morbi::OptionError& e) {
      std::cerr << "morbilantesca: ?" << name << (value ? "=" + *value : "") << " is left out (" << e.what() << ")\n";
    }
  }
  return options;
}

int run(int argc, char** argv) {
  const morbi::ProgramOptions options = page_options(argc, argv);
  // The captions: ?captions=, else ?lang=, else the browser's language.
  const morbi::CaptionChoice captions =
      morbi::starting_captions(options.captions, std::nullopt, options.lang, morbi::WebHost::page_locale());
  morbi::WebHost host(morbi::game_file_places(page_places()), options.clock,
                      options.palette.value_or(morbi::Palette::Standard), captions);
  host.set_type_ahead(options.type_ahead.value_or(morbi::TypeAhead::Keep), morbi::cues::typed_ahead_words());
  morbi::Console con(host);
  morbi::Program p(con);
  p.start.lesson_only = options.lesson;
  p.start.skip_march = options.no_march;
  p.start.ask_board_reset = options.ask_board_reset.value_or(true);
  try {
    morbi::program_entry(p);
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  }
  throw std::runtime_error("the program returned without ending");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int status = run(argc, argv);
    morbi_page_ended(status, "");
    return status;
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
