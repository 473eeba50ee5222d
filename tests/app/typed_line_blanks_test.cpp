// Blanks typed around a line are the line input's business, the same for every line the game
// reads: the closing menu's answer, a reply to a question and the stake each count as the line
// without them, while a blank inside the line still makes it another text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "caption/cue_kind.h"
#include "console/caption.h"
#include "game/quiz.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

enum class Line { Menu, Reply, Stake };

struct BlankCase {
  Line line;
  std::string typed;
  // Menu: "yes" or "no" to "Giochi ancora?"; Reply: the answer code of a velocity reply ("0"
  // for "-", "1" for "+") or "refused"; Stake: the stake taken, or "refused".
  std::string counts_as;
};

const InitialConditions kSwing{0, 17, -24, 0.31f, -0.42f, 0.27f};

std::string menu_answer(const std::string& typed) {
  std::vector<std::string> keys = line_keys(typed);
  for (int i = 0; i < 3; ++i) append(keys, line_keys(""));  // a no to the questions that follow
  Rig rig({.typed = keys});
  return show_closing_menu(rig.p) == NextGame::SamePlayer ? "yes" : "no";
}

// Test 2 asks two velocity questions; the replay's announcement carries the answers taken. The
// keys after the reply serve either way: a refused reply asks both questions again, a taken
// one leaves a "+" for the stake, which refuses it.
std::string reply_answer(const std::string& typed) {
  std::vector<std::string> keys = line_keys(typed);
  append(keys, line_keys("+"));
  append(keys, line_keys("+"));
  append(keys, line_keys("100"));
  keys.insert(keys.end(), {" ", " "});
  Rig rig({.typed = keys});
  show_hidden_run(rig.p, kSwing, Stakes::Taken);
  std::string answer;
  bool refused = false;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    const std::string kind = rig.host.caption().kind;
    if (kind.rfind("question", 0) == 0 && kind.find("refused-slot=1") != std::string::npos) refused = true;
    if (kind.rfind("replay-ahead", 0) == 0 && answer.empty()) answer = kind.substr(kind.find("answers=") + 8, 1);
  };
  run_test(rig.p.con, rig.p.sim, rig.p.game, 2);
  return refused ? "refused" : answer;
}

std::string stake_taken(const std::string& typed) {
  std::vector<std::string> keys = line_keys(typed);
  append(keys, line_keys("7"));  // taken when the line was refused
  Rig rig({.typed = keys});
  rig.con.screen_mode(ScreenMode::Graphics);
  enter_bet(rig.p.con, rig.p.game);
  return rig.host.keys_left() > 0 ? (rig.p.game.stake == 250.5f ? "250.5" : "other") : "refused";
}

TEST(TypedLineBlanks, EveryLineTheGameReadsCountsWithoutTheBlanksAroundIt) {
  const BlankCase cases[] = {
      {Line::Menu, "S", "yes"},           {Line::Menu, " S ", "yes"},
      {Line::Menu, " s", "yes"},          {Line::Menu, "s   ", "yes"},
      {Line::Menu, "S S", "no"},          {Line::Menu, " ", "no"},
      {Line::Menu, "SI", "no"},           {Line::Reply, "-", "0"},
      {Line::Reply, " - ", "0"},          {Line::Reply, "+ ", "1"},
      {Line::Reply, "   ", "refused"},    {Line::Reply, "+ +", "refused"},
      {Line::Reply, " -- ", "refused"},   {Line::Stake, "250.5", "250.5"},
      {Line::Stake, "  250.5 ", "250.5"}, {Line::Stake, " 250,5", "250.5"},
      {Line::Stake, "250 .5", "refused"}, {Line::Stake, "   ", "refused"},
  };
  for (const BlankCase& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    switch (c.line) {
      case Line::Menu: EXPECT_EQ(menu_answer(c.typed), c.counts_as) << "the closing menu"; break;
      case Line::Reply: EXPECT_EQ(reply_answer(c.typed), c.counts_as) << "a reply to a question"; break;
      case Line::Stake: EXPECT_EQ(stake_taken(c.typed), c.counts_as) << "the stake"; break;
    }
  }
}

}  // namespace
}  // namespace morbi::test
