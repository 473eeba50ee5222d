// The stake on one test: more than 0 and at most 10000 lire, fractions as typed.
#include "console/rounding.h"
#include "game/quiz.h"

namespace morbi {
namespace {

constexpr float kStakeLimit = 10000;

}  // namespace

void enter_bet(Console& con, GameState& game) {
  // The caption tells what the screen does not: the winnings so far, the limit, and why the
  // last reply was refused.
  cues::Stake cue{
      .test = round_to_int(game.test_number), .winnings = game.winnings, .limit = kStakeLimit, .refused = std::nullopt};
  const auto refused = [&](const std::string& typed, NumberRefusal why) {
    cue.refused = cues::RefusedStake{.fault = why, .typed = typed};
    cues::say(con, cue);
  };
  for (;;) {
    con.locate(13, 1);
    con.print(kBlankTextRow);
    con.locate(13, 1);
    cues::say(con, cue);
    const Console::NumberReply reply = con.input_number_reply("Quanto scommetti ? ", refused);
    game.stake = reply.value;
    game.stake_typed = reply.typed;
    if (game.stake > 0 && game.stake <= kStakeLimit) break;
    cue.refused = cues::RefusedStake{.fault = NumberRefusal::OutOfRange, .typed = reply.typed};
  }
  // A long reply may have wrapped below row 13; the band is cleared whole.
  clear_text_rows(con);
}

}  // namespace morbi
