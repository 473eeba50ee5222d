// One test: the two questions, the stake, the replay with the pendulum visible and the verdict.
#include <string>

#include "game/tests.h"
#include "sim/scene.h"

namespace morbi {
namespace {

constexpr std::string_view kBlankRow = "                                        ";

// Prints the question's text lines directly above its prompt row and reads the reply there.
std::string ask(Program& p, QuestionKind kind, int prompt_row) {
  const Question& q = question(kind);
  int row = prompt_row - static_cast<int>(q.text_lines.size());
  for (std::string_view line : q.text_lines) {
    p.con.locate(row++, 1);
    p.con.print(line);
  }
  p.con.locate(prompt_row, 1);
  p.con.print(kBlankRow);
  p.con.locate(prompt_row, 1);
  return p.con.input_line(q.prompt);
}

}  // namespace

void run_test(Program& p, int test_number) {
  const TestVariant& variant = test_variant(test_number);

  // Any reply outside the accepted ones starts both questions again, silently.
  std::string reply1;
  std::string reply2;
  for (;;) {
    clear_text_rows(p);
    reply1 = ask(p, variant.questions[0], 12);
    if (!reply_accepted(variant.questions[0], reply1)) continue;
    reply2 = ask(p, variant.questions[1], 16);
    if (reply_accepted(variant.questions[1], reply2)) break;
  }
  clear_text_rows(p);

  if (!variant.stake_only_when_betting || p.run.betting == 1) enter_bet(p);

  p.con.locate(13, 1);
  p.con.print("    Bene, ora vediamo se hai ragione", LineEnd::Yes);
  p.con.wait_key();

  // The run draws no random numbers and the initial conditions are unchanged, so this replays
  // the hidden motion exactly, now with the pendulum drawn.
  p.run.pendulum_visible = 1;
  simulate_pendulum(p);

  p.con.locate(21, 1);
  if (verdict_right(variant, reply1, reply2, p.state)) {
    p.con.print("      Complimenti, hai indovinato!");
    p.game.winnings = p.game.winnings + p.game.stake;
  } else {
    p.con.print(" Mi dispiace, la tua risposta e'errata.");
    p.game.winnings = p.game.winnings - p.game.stake;
  }
  p.con.wait_key();
}

}  // namespace morbi
