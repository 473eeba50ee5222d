// morbilantesca in a browser tab (built with emscripten; see web/).
//
// The pictures are embedded in the build under /game; the leaderboard lives in /board, which
// the page keeps in the browser's storage (the class server's page plays on the class's
// board). When the game ends (its closing menu) or meets a fault, the page shows one line saying
// so.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/options.h"
#include "app/program_run.h"
#include "app/program_state.h"
#include "caption/cues.h"
#include "hosts/desktop/desktop_main.h"
#include "hosts/web/page_class.h"
#include "hosts/web/web_host.h"
#include "platform/file_places.h"
#include "ranking/board.h"
#include "ranking/leaderboard.h"

extern "C" void morbi_page_ended(int status, const char* why);

namespace {

// The leaderboard folder is /board/morbilantesca, seeded from the shipped file as the desktop's
// data folder is; nothing is ever written under /game.
morbi::platform::PlaceInputs page_places() {
  morbi::platform::PlaceInputs in;
  in.current_dir = "/";
  in.executable_dir = "/game";
  in.xdg_data_home = "/board";
  in.board_file = morbi::kLeaderboardFile;
  in.marker_picture = morbi::kTitlePageFile;
  return in;
}

// The page passes its address's parameters as options ("?clock=10:20:30" as --clock 10:20:30,
// "?lesson" as --lesson, "?lab" as --lab), read by the same table as the window's command line.
// One that is not understood is reported on the page and the game plays without it.
morbi::RunOverrides page_options(int argc, char** argv) {
  morbi::RunOverrides options;
  morbi::answer_address_options("morbilantesca", morbi::program_option_specs(options, morbi::kPageOptions), argc, argv,
                                std::cerr);
  return options;
}

int run(int argc, char** argv) {
  morbi::RunOverrides options = page_options(argc, argv);
  // The class server's page plays at the clock the class's first game gives, in the class's
  // palette unless the address chose one.
  std::optional<morbi::classroom::ClassGame> class_game;
  if (morbi::page_plays_for_class()) {
    class_game = morbi::join_page_class();
    options.clock = class_game->clock;
    if (class_game->bright_palette && !options.look.palette) options.look.palette = morbi::Palette::Bright;
  }
  // The captions: ?captions=, else the page's last choice, else ?lang=, else the browser's
  // language; the palette: ?palette=, else the page's last choice.
  morbi::Look remembered;
  remembered.palette = morbi::WebHost::remembered_palette().value_or(morbi::Palette::Standard);
  const morbi::Look look = morbi::starting_look(remembered, morbi::WebHost::remembered_captions(), options.look,
                                                morbi::WebHost::page_locale());
  morbi::WebHost host(morbi::platform::game_file_places(page_places()), options.clock, look.palette, look.captions);
  host.set_type_ahead(options.type_ahead.value_or(morbi::TypeAhead::Keep), morbi::cues::typed_ahead_words());
  std::optional<morbi::PageClassHost> class_host;
  if (class_game) class_host.emplace(host, *class_game);
  morbi::ProgramRun program;
  program.start = options.start_in_page();
  // The class board is the teacher's: a student's game never asks to reset it.
  if (class_host) program.start.ask_board_reset = false;
  // A result the browser's storage refused is kept by the game and saved again (merged with
  // the board as it is stored then) once storage takes it.
  program.on_start = [&host](morbi::Program& p) {
    host.on_unstored([&p]() {
      if (!p.leaderboard.unsaved_results.empty()) morbi::save_leaderboard(p.con, p.leaderboard);
    });
  };
  // The page says the game ended, then goes on storing what the browser has not taken yet.
  program.on_end = [&host, &class_host](morbi::Program&, int status) {
    morbi_page_ended(status, "");
    if (class_host) class_host->keep_sending();
    host.keep_storing();
  };
  if (class_host) return morbi::run_program(*class_host, program);
  return morbi::run_program(host, program);
}

}  // namespace

int main(int argc, char** argv) {
  return morbi::program_main(
      1, [&] { return run(argc, argv); },
      [](int status, std::string_view why) { morbi_page_ended(status, std::string(why).c_str()); });
}
