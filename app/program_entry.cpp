#include "app/program.h"
#include "game/quiz.h"

namespace morbi {

void program_entry(Program& p) {
  start_up(p);
  run_introduction(p);
  show_opening_screen(p);
  enter_player_name(p.con, p.game);
  // Games and the closing menu hand over in a loop, so any number of games runs in constant
  // stack; the menu ends the program itself after its last question.
  for (;;) {
    run_game(p);
    switch (show_closing_menu(p)) {
      case NextGame::SamePlayer: break;
      case NextGame::NewPlayer:
        p.con.screen_mode(ScreenMode::Text);
        p.con.set_width(40);
        p.con.text_colour(3, 0, 0);
        enter_player_name(p.con, p.game);
        break;
      case NextGame::None:
        p.con.set_width(80);
        p.con.clear();
        p.con.end_program(0);
    }
  }
}

}  // namespace morbi
