#include "app/program.h"
#include "game/quiz.h"
#include "lab/lab.h"
#include "lesson/lesson.h"

namespace morbi {
namespace {

[[noreturn]] void end_program(Program& p) {
  p.con.set_width(80);
  p.con.clear();
  p.con.end_program(0);
}

}  // namespace

void program_entry(Program& p) {
  if (p.start.lab) {
    // The lab for a class: no title and no march, straight to its first screen.
    p.con.key_labels_off();
    run_observer_lab(p.con, p.start.lab_f_to_menu ? LabF::BackToMenu : LabF::AsksToLeave);
    end_program(p);
  }
  start_up(p);
  if (p.start.lesson_only) {
    // The lesson for a class: it ends as a lesson chosen from the closing menu does.
    run_lesson(p.con, p.lesson, !p.start.ask_board_reset);
    ask_reset_question(p);
    end_program(p);
  }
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
        enter_player_name(p.con, p.game, NameScreen::AnotherPlayer);
        break;
      case NextGame::None: end_program(p);
    }
  }
}

}  // namespace morbi
