// The closing menu: play again, another player, the lesson, and resetting the leaderboard file
// before the program ends.
#include "app/program.h"
#include "app/text_screen.h"
#include "caption/cues.h"
#include "lesson/lesson.h"
#include "ranking/leaderboard.h"

namespace morbi {
namespace {

// Only a line of exactly "S" or "s" is a yes (the line input has taken off the blanks around
// it); anything else, the empty line included, is a no.
bool is_yes(const std::string& answer) { return answer == "S" || answer == "s"; }

// A no the player may not have meant: an answer that is neither yes, nor N, nor the empty line
// that the caption names as no. The next question's caption says how it was taken.
bool taken_as_no(const std::string& answer) {
  return !is_yes(answer) && !answer.empty() && answer != "N" && answer != "n";
}

// The questions in turn, each caption saying how the answer before it was taken.
class Questions {
 public:
  explicit Questions(Console& con) : con_(con) {}
  bool ask(int row, int col, std::string_view prompt, cues::MenuAsk what, bool program_ends_next = false) {
    con_.locate(row, col);
    cues::say(con_, cues::MenuQuestion{
                        .ask = what, .taken_as_no = std::move(last_no_), .program_ends_next = program_ends_next});
    const std::string answer = con_.input_line(prompt);
    last_no_ = taken_as_no(answer) ? answer : std::string();
    return is_yes(answer);
  }
  void forget() { last_no_.clear(); }

 private:
  Console& con_;
  std::string last_no_;
};

void ask_reset(Program& p, Questions& questions) {
  // A class's shared board is not for every player to empty: the question is then answered no
  // without being shown, and the program ends as after a no.
  if (!p.start.ask_board_reset) return;
  Console& con = p.con;
  con.text_colour(2, 0, 0);
  if (questions.ask(16, 3, "Riinizializzo la classifica? (S/N)", cues::MenuAsk::ResetBoard)) {
    reset_leaderboard_file(con, p.leaderboard);
    if (!p.leaderboard.file_warning.empty()) {
      // The program ends next: the player reads why the board was not reset before it does.
      show_file_warning(con, p.leaderboard, "Attenzione: classifica non azzerata", 18, 3, 14, 0);
      cues::say(con,
                cues::KeyPause{.screen = cues::PauseScreen::ResetFailed, .detail = file_warning_line(p.leaderboard)});
      con.wait_key();
    }
  }
}

}  // namespace

NextGame show_closing_menu(Program& p) {
  Console& con = p.con;
  // A result the board could not take (another game held it) is tried again here.
  retry_unsaved_results(con, p.leaderboard);
  begin_text_screen(con, 40, 2, 0);
  Questions questions(con);
  if (questions.ask(10, 8, "Giochi ancora     ?(S/N)", cues::MenuAsk::PlayAgain)) return NextGame::SamePlayer;
  if (questions.ask(12, 8, "Un altro giocatore?(S/N)", cues::MenuAsk::AnotherPlayer)) return NextGame::NewPlayer;
  // Without the reset question (a class's board, --board-reset never) the program ends after this one.
  const bool ends_next = !p.start.ask_board_reset;
  if (questions.ask(14, 8, "Vedi la lezione   ?(S/N)", cues::MenuAsk::SeeLesson, ends_next)) {
    run_lesson(con, p.lesson, ends_next);
    questions.forget();
  }
  ask_reset(p, questions);
  return NextGame::None;
}

void ask_reset_question(Program& p) {
  Questions questions(p.con);
  ask_reset(p, questions);
}

}  // namespace morbi
