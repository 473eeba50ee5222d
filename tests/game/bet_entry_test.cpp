// The stake: more than 0 and at most 10000 lire, as typed, asked again on row 13 otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/quiz.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

struct StakeCase {
  std::vector<std::string> lines;  // typed in turn; the last one is accepted
  float stake;
  bool refusals_reask_on_row_13;  // false where the line input itself refuses the text
};

TEST(BetEntry, AcceptsMoreThanZeroUpToTenThousandAsTyped) {
  const StakeCase cases[] = {
      {{"10000"}, 10000, true},
      {{"0.5"}, 0.5f, true},
      {{"10000.5", "7"}, 7, true},
      {{"0", "-0.5", "-10000", "12"}, 12, true},
      {{"abc", "3"}, 3, false},
      // A reply long enough to wrap past row 13 still leaves the whole band blank.
      {{std::string(44, '0') + "5"}, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("typed \"" + c.lines.front() + "\" first");
    GameScript script;
    for (const auto& typed : c.lines) {
      if (c.refusals_reask_on_row_13) script.expect_row("stake prompt", 13, "Quanto scommetti ? ");
      script.line(typed);
    }
    Rig rig({.typed = script.keys()});
    rig.con.screen_mode(ScreenMode::Graphics);
    rig.p.game.stake = 999;
    script.attach(rig);
    enter_bet(rig.p.con, rig.p.game);
    EXPECT_TRUE(script.unreached().empty()) << "the stake was not asked again";
    EXPECT_EQ(rig.p.game.stake, c.stake);
    for (int row = 10; row <= 21; ++row) {
      EXPECT_EQ(rig.row(row), full_row("")) << "row " << row << " keeps text after the stake";
    }
  }
}

}  // namespace
}  // namespace morbi::test
