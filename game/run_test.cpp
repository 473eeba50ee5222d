// One test: the two questions, the stake, the replay with the pendulum visible and the verdict.
#include <string>

#include "game/quiz.h"
#include "sim/scene.h"

namespace morbi {
namespace {

// Prints the question's text lines directly above its prompt row and reads the reply there.
std::string ask(Console& con, QuestionKind kind, int prompt_row) {
  const Question& q = question(kind);
  int row = prompt_row - static_cast<int>(q.text_lines.size());
  for (std::string_view line : q.text_lines) {
    con.locate(row++, 1);
    con.print(line);
  }
  con.locate(prompt_row, 1);
  con.print(kBlankTextRow);
  con.locate(prompt_row, 1);
  return con.input_line(q.prompt);
}

}  // namespace

void run_test(Console& con, Simulation& sim, GameState& game, int test_number) {
  const QuizVariant& variant = quiz_variant(test_number);

  // Any reply outside the accepted ones starts both questions again, silently.
  std::string reply1;
  std::string reply2;
  for (;;) {
    clear_text_rows(con);
    reply1 = ask(con, variant.questions[0], 12);
    if (!reply_accepted(variant.questions[0], reply1)) continue;
    reply2 = ask(con, variant.questions[1], 16);
    if (reply_accepted(variant.questions[1], reply2)) break;
  }
  clear_text_rows(con);

  if (!variant.stake_only_when_betting || sim.run.betting == 1) enter_bet(con, game);

  con.locate(13, 1);
  con.print("    Bene, ora vediamo se hai ragione", LineEnd::Yes);
  con.wait_key();

  // The run draws no random numbers and the initial conditions are unchanged, so this replays
  // the hidden motion exactly, now with the pendulum drawn.
  sim.run.pendulum_visible = 1;
  simulate_pendulum(con, sim);

  con.locate(21, 1);
  if (verdict_right(variant, reply1, reply2, sim.state)) {
    con.print("      Complimenti, hai indovinato!");
    game.winnings = game.winnings + game.stake;
  } else {
    con.print(" Mi dispiace, la tua risposta e'errata.");
    game.winnings = game.winnings - game.stake;
  }
  con.wait_key();
}

}  // namespace morbi
