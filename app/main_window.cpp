// morbilantesca: the game in a desktop window.
//
// Exit status 0 when the game ends (from its closing menu, by closing the window or by Ctrl+C)
// and after --help or --version, 2 for a bad option (one line naming it, then the usage), 1
// when it cannot start or meets a fault, with one line on stderr saying why.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/options.h"
#include "app/program.h"
#include "app/program_state.h"
#include "caption/cues.h"
#include "console/console.h"
#ifdef MORBI_CLASS_PLAY
#include "class/class_play.h"
#endif
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/settings_file.h"
#include "hosts/sdl/window_layout.h"
#include "platform/file_places.h"
#include "ranking/leaderboard.h"

namespace {

constexpr int kBadOptions = 2;

const char* const kUsageHead =
    "usage: morbilantesca [OPTION]...\n"
    "MORBILANTESCA, a teaching game on observability: a cart on a rail with a hidden double\n"
    "pendulum. Keys in the window: F11 or Alt+Enter full screen, F12 the bright palette,\n"
    "F1 the captions below the picture (Italian, English, off), F10 the sound off and on.\n";

const char* env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The window as it opens: what was remembered, and over it what the command line chose. The
// captions: --captions, else F1's last choice, else --lang, else the desktop's language.
morbi::WindowLook opening_look(const morbi::Settings& remembered, const morbi::ProgramOptions& options) {
  morbi::WindowLook look{remembered.width, remembered.height, remembered.fullscreen, remembered.palette};
  look.silenced = remembered.silenced;
  look.captions =
      morbi::starting_captions(options.captions, remembered.captions, options.lang, morbi::desktop_locale());
  morbi::remembered_window_size(look.captions != morbi::CaptionChoice::Off, look.width, look.height);
  if (options.scale)
    morbi::scaled_window_size(*options.scale, look.captions != morbi::CaptionChoice::Off, look.width, look.height);
  if (options.fullscreen) look.fullscreen = *options.fullscreen;
  if (options.palette) look.palette = *options.palette;
  return look;
}

// What is remembered for the next run: the settings as they were, changed only where the player
// changed the window in this one (a command-line choice holds for its own run only).
morbi::Settings remembered_after(morbi::Settings remembered, const morbi::WindowLook& opened,
                                 const morbi::WindowLook& left) {
  if (left.width != opened.width || left.height != opened.height) {
    remembered.width = left.width;
    remembered.height = left.height;
    morbi::remembered_window_size(left.captions != morbi::CaptionChoice::Off, remembered.width, remembered.height);
  }
  if (left.fullscreen != opened.fullscreen) remembered.fullscreen = left.fullscreen;
  if (left.palette != opened.palette) remembered.palette = left.palette;
  if (left.captions != opened.captions) remembered.captions = left.captions;
  if (left.silenced != opened.silenced) remembered.silenced = left.silenced;
  return remembered;
}

// The places are those of platform/file_places.h: current folder, beside the executable, the
// share folder beside its bin/; the leaderboard in a portable folder or the user's data folder.
int run(const morbi::ProgramOptions& options, const std::optional<std::string>& class_url) {
  const std::filesystem::path settings_file = morbi::settings_path(env("XDG_CONFIG_HOME"), env("HOME"));
  bool settings_writable = true;  // not over a file in the settings' place that is not for them
  morbi::Settings remembered = morbi::load_settings(settings_file, std::cerr, &settings_writable);

  morbi::SdlHostChoices choices;
  choices.look = opening_look(remembered, options);
  choices.muted = options.mute;
  choices.clock = options.clock;
#ifdef MORBI_CLASS_PLAY
  // With a class, the game plays at the clock its server gives and saves to the class board.
  std::optional<morbi::classroom::ClassGame> class_game;
  if (class_url) {
    class_game = morbi::classroom::join_class(*class_url);
    choices.clock = class_game->clock;
    std::cerr << "morbilantesca: playing with the class \"" << class_game->class_name << "\" at " << class_game->server
              << "\n";
  }
#else
  if (class_url) throw std::runtime_error("this build plays with no class (it was built without the class server)");
#endif
  choices.type_ahead = options.type_ahead.value_or(remembered.type_ahead.value_or(morbi::TypeAhead::Keep));
  choices.typed_ahead_words = morbi::cues::typed_ahead_words();
  morbi::platform::PlaceInputs inputs = morbi::platform::this_process_place_inputs();
  inputs.board_file = morbi::kLeaderboardFile;
  inputs.marker_picture = morbi::kTitlePageFile;
  morbi::SdlHost host(morbi::platform::game_file_places(inputs), choices);
  const morbi::WindowLook opened = host.look();
  // A remembered window too large for this desktop was made to fit it, one too small was raised
  // (remembered_window_size); that size is kept.
  if (!options.scale && remembered.width > 0 &&
      (opened.width != remembered.width || opened.height != remembered.height)) {
    remembered.width = opened.width;
    remembered.height = opened.height;
  }
  // The settings are written however the game ends, even by a fault.
  struct SaveOnExit {
    morbi::SdlHost& host;
    const morbi::WindowLook& opened;
    const morbi::Settings& remembered;
    const std::filesystem::path& file;
    bool allowed;
    ~SaveOnExit() {
      if (allowed) morbi::save_settings(file, remembered_after(remembered, opened, host.look()), std::cerr);
    }
  } save_on_exit{host, opened, remembered, settings_file, settings_writable};

#ifdef MORBI_CLASS_PLAY
  std::unique_ptr<morbi::classroom::ClassPlayHost> class_host;
  if (class_game) class_host = std::make_unique<morbi::classroom::ClassPlayHost>(host, *class_game);
  morbi::Console con(class_host ? static_cast<morbi::Host&>(*class_host) : host);
#else
  morbi::Console con(host);
#endif
  morbi::Program p(con);
  p.start.lesson_only = options.lesson;
  p.start.skip_march = options.no_march;
  p.start.lab = options.lab;
  // However the game ends, a result not yet on the board is tried once more, then kept.
  struct KeepOnExit {
    morbi::Program& p;
    ~KeepOnExit() {
      try {
        morbi::keep_unsaved_results(p.con, p.ranking);
      } catch (...) {
        std::cerr << "morbilantesca: the results not saved could not be kept\n";
      }
    }
  } keep_on_exit{p};
  p.start.ask_board_reset = options.ask_board_reset.value_or(remembered.ask_board_reset.value_or(true));
  try {
    morbi::program_entry(p);
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  }
  std::cerr << "morbilantesca: the program returned without ending\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  morbi::ProgramOptions options;
  std::optional<std::string> class_url;
  std::vector<morbi::OptionSpec> specs = morbi::program_option_specs(options);
  specs.push_back({"class", 0, "URL",
                   "play with a class: at the clock of the class server at URL (http://HOST:PORT),\n"
                   "the result on its board",
                   [&class_url](std::string_view v) { class_url = std::string(v); }});
  try {
    morbi::parse_command_line(specs, argc, argv);
  } catch (const morbi::OptionError& e) {
    std::cerr << "morbilantesca: " << e.what() << "\n" << kUsageHead << morbi::option_help(specs);
    return kBadOptions;
  }
  if (options.help) {
    std::cout << kUsageHead << morbi::option_help(specs);
    return 0;
  }
  if (options.version) {
    std::cout << morbi::version_line("morbilantesca") << "\n";
    return 0;
  }
  try {
    return run(options, class_url);
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  } catch (const std::exception& e) {
    std::cerr << "morbilantesca: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "morbilantesca: unexpected failure\n";
  }
  return 1;
}
