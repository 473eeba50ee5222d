// morbilantesca in a browser tab (built with emscripten; see web/).
//
// The pictures are embedded in the build under /game; the leaderboard lives in /board, which
// the page keeps in the browser's storage. When the game ends (its closing menu) or meets a
// fault, the page shows one line saying so.
#include <iostream>
#include <string>
#include <string_view>

#include "app/options.h"
#include "app/program_run.h"
#include "app/program_state.h"
#include "caption/cues.h"
#include "hosts/desktop/desktop_main.h"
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
  const morbi::RunOverrides options = page_options(argc, argv);
  // The captions: ?captions=, else the page's last choice, else ?lang=, else the browser's
  // language; the palette: ?palette=, else the page's last choice.
  morbi::Look remembered;
  remembered.palette = morbi::WebHost::remembered_palette().value_or(morbi::Palette::Standard);
  const morbi::Look look = morbi::starting_look(remembered, morbi::WebHost::remembered_captions(), options.look,
                                                morbi::WebHost::page_locale());
  morbi::WebHost host(morbi::platform::game_file_places(page_places()), options.clock, look.palette, look.captions);
  host.set_type_ahead(options.type_ahead.value_or(morbi::TypeAhead::Keep), morbi::cues::typed_ahead_words());
  morbi::ProgramRun program;
  program.start = options.start_in_page();
  // A result the browser's storage refused is kept by the game and saved again (merged with
  // the board as it is stored then) once storage takes it.
  program.on_start = [&host](morbi::Program& p) {
    host.on_unstored([&p]() {
      if (!p.leaderboard.unsaved_results.empty()) morbi::save_leaderboard(p.con, p.leaderboard);
    });
  };
  // The page says the game ended, then goes on storing what the browser has not taken yet.
  program.on_end = [&host](morbi::Program&, int status) {
    morbi_page_ended(status, "");
    host.keep_storing();
  };
  return morbi::run_program(host, program);
}

}  // namespace

int main(int argc, char** argv) {
  return morbi::program_main(
      1, [&] { return run(argc, argv); },
      [](int status, std::string_view why) { morbi_page_ended(status, std::string(why).c_str()); });
}
