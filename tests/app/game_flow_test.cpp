// One game on the script host: where it starts, what a second game for the same player finds.
#include <gtest/gtest.h>

#include "app/program.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

TEST(GameFlow, OpeningScreenAnnouncesTheGameWithoutPausing) {
  Rig rig;
  show_opening_screen(rig.p);
  EXPECT_EQ(rig.row(1), full_row("        E' IL MOMENTO DI GIOCARE     "));
  EXPECT_EQ(rig.row(10), full_row(" Ora sarai sottoposto  a quattro test."));
  EXPECT_EQ(rig.row(11), full_row(""));
  EXPECT_EQ(rig.row(12), full_row("Hai un capitale iniziale di 40000 lire,"));
  EXPECT_EQ(rig.row(13), full_row("e su ciascun quesito potrai scommettere"));
  EXPECT_EQ(rig.row(14), full_row("al massimo 10000 lire."));
  const Adapter& s = rig.con.adapter();
  EXPECT_EQ(s.mode, ScreenMode::Text);
  EXPECT_EQ(s.columns, 40);
  EXPECT_EQ(s.text_attr(1, 9), 0x0C) << "the title line is not light red";
  EXPECT_EQ(s.text_attr(12, 1), 0x03) << "the rules are not cyan";
  EXPECT_EQ(rig.host.input_waits(), 0) << "the opening screen waits for a key";
}

TEST(GameFlow, RunGameStartsAtTheExampleScreenWithoutNameEntry) {
  Rig rig;
  EXPECT_THROW(run_game(rig.p), ScriptExhausted);
  EXPECT_EQ(rig.host.input_waits(), 1);
  EXPECT_EQ(rig.con.adapter().mode, ScreenMode::Graphics);
  EXPECT_EQ(rig.con.adapter().background, 4);
  EXPECT_EQ(rig.row(2), full_row("Ora ti verra'mostrato un test di esempio"));
  EXPECT_EQ(rig.row(10), full_row("la verticale passante per la sfera 1."));
  EXPECT_EQ(rig.row(23), full_row("")) << "the name entry was shown";
}

// What a finished game leaves behind must not leak into the next one for the same player: the
// winnings start at 0 after the example, the tests at 1, the runs at 0.95 s.
TEST(GameFlow, SecondGameForTheSamePlayerStartsAfresh) {
  const int seed = 4242;
  Rig oracle;
  oracle.con.seed(seed);
  const auto finals = final_states_of_draws(oracle, 5);

  GameScript script;
  play_game(script, finals, true, {{{true, "100"}, {false, "200"}, {true, "350"}, {true, "1.25"}}});
  script.expect_row("winnings", 11, "       Hai guadagnato   251 lire.").key();

  Rig rig({.typed = script.keys()});
  rig.con.seed(seed);
  rig.p.game.player_name = "Mario";
  rig.p.game.stake = 700;
  rig.p.game.winnings = -5000;
  rig.p.game.test_number = 5;
  rig.p.sim.run = {.end_time_s = 2, .pendulum = PendulumView::Shown};
  rig.p.game.stakes = Stakes::Taken;
  for (auto& entry : rig.p.leaderboard.records.entries) entry = {"Best", 99999};  // no place to win
  script.attach(rig);
  run_game(rig.p);
  EXPECT_TRUE(script.unreached().empty()) << "a screen the player should see never came";
  EXPECT_EQ(rig.p.game.winnings, 251.25f) << "the example's 700 or the last game's result counted";
  EXPECT_EQ(rig.p.game.player_name, "Mario");
}

}  // namespace
}  // namespace morbi::test
