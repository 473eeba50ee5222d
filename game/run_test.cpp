// One test: the two questions, the stake, the replay with the pendulum visible and the verdict.
#include <array>
#include <optional>
#include <string>

#include "game/questions.h"
#include "game/quiz.h"
#include "scene/scene.h"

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
  // The example asks test 1's questions before the game takes stakes, and asks no stake.
  const bool example = variant.example_asks_these && game.stakes == Stakes::None;
  const bool betting = !example;
  const int test = example ? kExampleTest : test_number;
  const std::array<QuestionKind, 2>& asked = variant.questions;

  // Any reply outside the accepted ones starts both questions again; the caption of the first
  // question asked again says which reply was refused.
  std::string reply1;
  std::string reply2;
  std::optional<cues::RefusedReply> refused;
  for (;;) {
    clear_text_rows(con);
    cues::say(con, cues::QuestionAsked{.test = test, .slot = 1, .asked = asked[0], .refused = refused});
    reply1 = ask(con, variant.questions[0], 12);
    if (!reply_accepted(variant.questions[0], reply1)) {
      refused = cues::RefusedReply{.slot = 1, .asked = asked[0], .reply = reply1};
      continue;
    }
    cues::say(con, cues::QuestionAsked{.test = test, .slot = 2, .asked = asked[1], .refused = std::nullopt});
    reply2 = ask(con, variant.questions[1], 16);
    if (reply_accepted(variant.questions[1], reply2)) break;
    refused = cues::RefusedReply{.slot = 2, .asked = asked[1], .reply = reply2};
  }
  clear_text_rows(con);

  if (betting) enter_bet(con, game);

  con.locate(13, 1);
  con.print("    Bene, ora vediamo se hai ragione", LineEnd::Yes);
  cues::say(con, cues::ReplayAhead{
                     .test = test,
                     .asked = asked,
                     .answers = {answer_code(variant.questions[0], reply1), answer_code(variant.questions[1], reply2)},
                     .betting = betting,
                     .stake = game.stake,
                     .stake_typed = betting ? game.stake_typed : std::string(),
                 });
  con.wait_key();

  // The run draws no random numbers and the initial conditions are unchanged, so this replays
  // the hidden motion exactly, now with the pendulum drawn.
  sim.run.pendulum = PendulumView::Shown;
  cues::say(con,
            cues::Replay{.test = test, .stake = game.stake, .stake_typed = betting ? game.stake_typed : std::string()});
  simulate_pendulum(con, sim);

  con.locate(21, 1);
  const Judgement judgement = judge(variant, reply1, reply2, sim.state);
  if (judgement.right) {
    con.print("      Complimenti, hai indovinato!");
    game.winnings = game.winnings + game.stake;
  } else {
    con.print(" Mi dispiace, la tua risposta e'errata.");
    game.winnings = game.winnings - game.stake;
  }
  const std::array<bool, 2> within_a_pixel{decided_within_a_pixel(variant.questions[0], sim.state),
                                           decided_within_a_pixel(variant.questions[1], sim.state)};
  cues::say(con, cues::Verdict{
                     .test = test,
                     .right = judgement.right,
                     .asked = asked,
                     .answers = judgement.answers,
                     .truths = judgement.truths,
                     .betting = betting,
                     .stake = game.stake,
                     .winnings = game.winnings,
                     .within_a_pixel = within_a_pixel,
                 });
  con.wait_key();
}

}  // namespace morbi
