// morbilantesca: the game in a desktop window.
//
// Exit status 0 when the game ends (from its closing menu, by closing the window or by Ctrl+C)
// and after --help or --version, 2 for a bad option (one line naming it, then the usage), 1
// when it cannot start or meets a fault, with one line on stderr saying why.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/options.h"
#include "app/program_run.h"
#include "app/program_state.h"
#include "caption/cues.h"
#ifdef MORBI_CLASS_PLAY
#include "hosts/class/class_module.h"
#include "hosts/sdl/program_module.h"
#endif
#include "hosts/desktop/desktop_main.h"
#include "hosts/sdl/look_keeper.h"
#include "hosts/sdl/sdl_host.h"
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

// The places are those of platform/file_places.h: current folder, beside the executable, the
// share folder beside its bin/; the leaderboard in a portable folder or the user's data folder.
int run(const morbi::RunOverrides& options, const std::optional<std::string>& class_url) {
  morbi::LookKeeper keeper(morbi::settings_path(env("XDG_CONFIG_HOME"), env("HOME")), std::cerr);
  morbi::SdlHostChoices choices;
  choices.look = keeper.opening(options.look, morbi::desktop_locale());
  choices.muted = options.look.mute;
  choices.clock = options.clock;
#ifdef MORBI_CLASS_PLAY
  // With a class, the game plays at the clock its server gives and saves to the class board. The
  // class client is a module loaded only then: a game without a class maps no network library.
  std::unique_ptr<morbi::classroom::JoinedClass> class_game;
  if (class_url) {
    const auto join = reinterpret_cast<morbi::classroom::JoinClassEntry>(
        morbi::module_entry(morbi::module_beside(morbi::program_dir(), morbi::classroom::kClassModuleFile),
                            morbi::classroom::kJoinClassEntry));
    class_game.reset(join(*class_url));
    choices.clock = class_game->clock();
    std::cerr << "morbilantesca: playing with " << class_game->where() << "\n";
  }
#else
  if (class_url) throw std::runtime_error("this build plays with no class (it was built without the class server)");
#endif
  choices.type_ahead = options.type_ahead.value_or(keeper.type_ahead().value_or(morbi::TypeAhead::Keep));
  choices.typed_ahead_words = morbi::cues::typed_ahead_words();
  morbi::platform::PlaceInputs inputs = morbi::platform::this_process_place_inputs();
  inputs.board_file = morbi::kLeaderboardFile;
  inputs.marker_picture = morbi::kTitlePageFile;
  morbi::SdlHost host(morbi::platform::game_file_places(inputs), choices);
  keeper.opened(options.look, host.look());
  // The settings are written however the game ends, even by a fault.
  struct SaveOnExit {
    const morbi::LookKeeper& keeper;
    const morbi::SdlHost& host;
    ~SaveOnExit() { keeper.save(host.look()); }
  } save_on_exit{keeper, host};

  morbi::ProgramRun program;
  program.start = options.start(keeper.ask_board_reset());
  // However the game ends, a result not yet on the board is tried once more, then kept.
  program.on_leave = [](morbi::Program& p) {
    try {
      morbi::keep_unsaved_results(p.con, p.leaderboard);
    } catch (...) {
      std::cerr << "morbilantesca: the results not saved could not be kept\n";
    }
  };
#ifdef MORBI_CLASS_PLAY
  if (class_game) {
    // The class board is the teacher's: a student's game never asks to reset it.
    program.start.ask_board_reset = false;
    const std::unique_ptr<morbi::Host> class_host = class_game->play_on(host);
    return morbi::run_program(*class_host, program);
  }
#endif
  return morbi::run_program(host, program);
}

}  // namespace

int main(int argc, char** argv) {
  morbi::RunOverrides options;
  std::optional<std::string> class_url;
  std::vector<morbi::OptionSpec> specs = morbi::program_option_specs(options, morbi::kEveryOption);
  specs.push_back({"class", 0, "URL",
                   "play with a class: at the clock of the class server at URL (http://HOST:PORT),\n"
                   "the result on its board",
                   [&class_url](std::string_view v) { class_url = std::string(v); }});
  const morbi::CommandLineAnswers answers{"morbilantesca", kUsageHead, kBadOptions};
  if (const std::optional<int> answered = morbi::answer_command_line(answers, specs, options.help, options.version,
                                                                     argc, argv, {}, std::cout, std::cerr))
    return *answered;
  return morbi::desktop_main("morbilantesca", 1, [&] { return run(options, class_url); });
}
