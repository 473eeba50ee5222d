// The closing menu: play again, another player, the lesson, and resetting the leaderboard file
// before the program ends.
#include "app/program.h"
#include "app/text_screen.h"
#include "lesson/lesson.h"
#include "ranking/leaderboard.h"

namespace morbi {
namespace {

// Only a line of exactly "S" or "s" is a yes; anything else, the empty line included, is a no.
bool is_yes(const std::string& answer) { return answer == "S" || answer == "s"; }

bool ask(Console& con, int row, int col, std::string_view prompt) {
  con.locate(row, col);
  return is_yes(con.input_line(prompt));
}

}  // namespace

NextGame show_closing_menu(Program& p) {
  Console& con = p.con;
  begin_text_screen(con, 40, 2, 0);
  if (ask(con, 10, 8, "Giochi ancora     ?(S/N)")) return NextGame::SamePlayer;
  if (ask(con, 12, 8, "Un altro giocatore?(S/N)")) return NextGame::NewPlayer;
  if (ask(con, 14, 8, "Vedi la lezione   ?(S/N)")) run_lesson(con, p.lesson);
  ask_reset_question(p);
  return NextGame::None;
}

void ask_reset_question(Program& p) {
  Console& con = p.con;
  con.text_colour(2, 0, 0);
  if (ask(con, 16, 3, "Riinizializzo la classifica? (S/N)")) {
    reset_leaderboard_file(con, p.ranking);
    if (!p.ranking.file_warning.empty()) {
      // The program ends next: the player reads why the board was not reset before it does.
      show_file_warning(con, p.ranking, "Attenzione: classifica non azzerata", 18, 3, 14, 0);
      con.wait_key();
    }
  }
}

}  // namespace morbi
