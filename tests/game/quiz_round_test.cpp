// One test on the script host: the replay, re-asking, and how the verdict settles the stake.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/quiz.h"
#include "scene/scene.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

const InitialConditions kDrawn{0, 17, -24, 0.31f, -0.42f, 0.27f};

struct Frame {
  PendulumState state;
  std::array<std::uint8_t, kGraphicsBytes> graphics{};
};

// Pixel rows of the scene that the pendulum and the question mark never touch: the rail, the
// panel with the cart, and the time box.
bool same_outside_pendulum(const Frame& a, const Frame& b, std::string& where) {
  Adapter sa;
  Adapter sb;
  sa.graphics = a.graphics;
  sb.graphics = b.graphics;
  for (int y = 0; y < kGraphicsHeight; ++y) {
    if (y >= 64 && y < 170) continue;
    for (int x = 0; x < kGraphicsWidth; ++x) {
      if (sa.pixel(x, y) != sb.pixel(x, y)) {
        where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return false;
      }
    }
  }
  return true;
}

TEST(TestProcedure, ReplayShowsTheHiddenMotionFrameForFrame) {
  std::vector<std::string> keys;
  append(keys, line_keys("D"));
  append(keys, line_keys("s"));
  keys.insert(keys.end(), {" ", " "});
  Rig rig({.typed = keys});
  std::vector<Frame>* recording = nullptr;
  // Every wait for time shows a frame: the beep that opens a run, each step's tick and pace.
  rig.host.on_time_wait = [&](const Adapter& screen, double) {
    if (recording) recording->push_back({rig.p.sim.state, screen.graphics});
  };

  std::vector<Frame> hidden;
  std::vector<Frame> replay;
  recording = &hidden;
  show_hidden_run(rig.p, kDrawn, Stakes::None);
  const PendulumState hidden_end = rig.p.sim.state;
  recording = &replay;
  run_test(rig.p.con, rig.p.sim, rig.p.game, 1);
  recording = nullptr;

  // A run to 0.95 s shows 21 displays; in the foreground mode each waits for its tick and then
  // for its pace, after the one wait for the opening beep.
  ASSERT_EQ(hidden.size(), 1u + 2 * 21) << "the hidden run's frames";
  ASSERT_EQ(replay.size(), hidden.size()) << "the replay shows a different number of frames";
  // The beep's wait comes before the run sets its state: the motion's frames follow it.
  for (std::size_t i = 1; i < hidden.size(); ++i) {
    EXPECT_EQ(std::memcmp(hidden[i].state.x.data(), replay[i].state.x.data(), sizeof(float) * 6), 0)
        << "the replay's state at frame " << i << " differs from the hidden run's";
    std::string where;
    EXPECT_TRUE(same_outside_pendulum(hidden[i], replay[i], where))
        << "the cart or the readout of frame " << i << " differs from the hidden run at " << where;
  }
  EXPECT_EQ(std::memcmp(hidden_end.x.data(), rig.p.sim.state.x.data(), sizeof(float) * 6), 0)
      << "the verdict is judged on another final state than the hidden run's";
  EXPECT_EQ(rig.p.sim.run.pendulum, PendulumView::Shown);
}

struct RejectCase {
  int test_number;
  int rejected_question;  // 1 or 2
  std::string reply;
};

TEST(TestProcedure, RejectedReplyAsksBothQuestionsAgainFromTheFirst) {
  const RejectCase cases[] = {
      {1, 2, "SS"}, {1, 2, "sinistra"}, {1, 1, "1"}, {1, 2, ""},  {1, 1, "D D"},
      {2, 2, "D"},  {2, 1, "s"},        {3, 2, "d"}, {4, 1, "+"},
  };
  const PendulumState end = final_state_of(kDrawn);
  for (const auto& c : cases) {
    SCOPED_TRACE("test " + std::to_string(c.test_number) + ", question " + std::to_string(c.rejected_question) +
                 " answered \"" + c.reply + "\"");
    const QuizVariant& v = quiz_variant(c.test_number);
    GameScript script;
    // The first round's accepted reply is wrong, so a right verdict shows it was dropped.
    if (c.rejected_question == 2) script.line(reply_for(v.questions[0], end, false));
    script.line(c.reply)
        .expect_row("first question asked again", 12, std::string(question(v.questions[0]).prompt))
        .expect_row("second question's row blank again", 16, "");
    play_test(script, c.test_number, end, {true, c.test_number == 1 ? "" : "100"});

    Rig rig({.typed = script.keys()});
    rig.p.game.stake = 100;
    show_hidden_run(rig.p, kDrawn, Stakes::None);
    script.attach(rig);
    run_test(rig.p.con, rig.p.sim, rig.p.game, c.test_number);
    EXPECT_TRUE(script.unreached().empty()) << "a screen the player should see never came";
    EXPECT_EQ(rig.p.game.winnings, 100) << "the verdict did not use the replies asked again";
  }
}

struct SettleCase {
  const char* what;
  int test_number;
  Stakes stakes;
  bool right;
  std::string stake_typed;  // "" when no stake is asked
  float stake_held;
  float winnings_before;
  float winnings_after;
};

TEST(TestProcedure, VerdictSettlesTheWholeStakeAgainstTheWinnings) {
  const SettleCase cases[] = {
      {"example: no stake asked, the held one counts", 1, Stakes::None, true, "", 300, 50, 350},
      {"example before any stake", 1, Stakes::None, false, "", 0, 0, 0},
      {"a fraction of a lira won", 1, Stakes::Taken, true, "0.5", 0, 0, 0.5f},
      {"a fraction written with a decimal comma, lost", 3, Stakes::Taken, false, "0,5", 0, 12, 11.5f},
      {"the largest stake lost at -30000", 2, Stakes::Taken, false, "10000", 0, -30000, -40000},
      {"test 3 with a wrong velocity", 3, Stakes::Taken, false, "250", 0, 0, -250},
      {"test 4 won", 4, Stakes::Taken, true, "10000", 0, -30000, -20000},
  };
  const PendulumState end = final_state_of(kDrawn);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameScript script;
    play_test(script, c.test_number, end, {c.right, c.stake_typed});
    Rig rig({.typed = script.keys()});
    rig.p.game.stake = c.stake_held;
    rig.p.game.winnings = c.winnings_before;
    show_hidden_run(rig.p, kDrawn, c.stakes);
    script.attach(rig);
    run_test(rig.p.con, rig.p.sim, rig.p.game, c.test_number);
    EXPECT_TRUE(script.unreached().empty()) << "a screen the player should see never came";
    EXPECT_EQ(rig.p.game.winnings, c.winnings_after);
  }
}

}  // namespace
}  // namespace morbi::test
