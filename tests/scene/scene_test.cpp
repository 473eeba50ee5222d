// The scene of a run: the time readout, the cart at the first display, what a hidden run may
// draw, the ticks and the pace.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/scene.h"
#include "sim/model.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

constexpr int kPanelBottom = 63;

// The readout as the player should read it: step × 0.05 in the screen's number form, written
// out from whole hundredths.
std::string expected_readout(int step) {
  const int hundredths = step * 5;
  if (hundredths == 0) return " 0";
  std::string text = hundredths >= 100 ? std::to_string(hundredths / 100) : "";
  if (const int frac = hundredths % 100; frac != 0) {
    text += '.';
    text += static_cast<char>('0' + frac / 10);
    if (frac % 10 != 0) text += static_cast<char>('0' + frac % 10);
  }
  // The .85 is printed as text, one column further left than the numbers.
  return step == 17 ? text : " " + text;
}

struct SceneTest : ::testing::Test {
  test::Rig rig;
  Program& p = rig.p;

  void SetUp() override {
    p.sim.initial = InitialConditions{};
    p.sim.initial.theta1_deg = -30;
  }

  void run(float end_time, PendulumView view) {
    p.sim.run.end_time_s = end_time;
    p.sim.run.pendulum = view;
    simulate_pendulum(p.con, p.sim);
  }

  std::vector<int> pixels_below_panel() const {
    std::vector<int> pixels;
    for (int y = kPanelBottom + 1; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x) pixels.push_back(rig.pixel(x, y));
    return pixels;
  }
};

TEST_F(SceneTest, ReadoutShowsStepTimesFiveHundredthsAtEveryStep) {
  run(0, PendulumView::Shown);  // the scene, with its cart sprite
  p.sim.run.end_time_s = 3;
  std::vector<std::string> readouts;
  begin_run(p.con.data(), p.sim);
  run_to_end_time(p.sim, [&](Simulation& sim) {
    show_step(p.con, sim);
    readouts.push_back(rig.row(23).substr(33, 5));  // columns 34–38
  });
  ASSERT_EQ(readouts.size(), 61u) << "a run to 3 s makes 60 steps";
  for (int step = 0; step <= 60; ++step) {
    std::string want = expected_readout(step);
    want.resize(5, ' ');
    EXPECT_EQ(readouts[static_cast<std::size_t>(step)], want) << "time readout at step " << step;
  }
}

TEST_F(SceneTest, RunsEndWithTheirLastReadout) {
  struct Case {
    float end_time;
    const char* readout;
  };
  const Case cases[] = {{0.95f, " 1   "}, {2, " 2.05"}};
  for (const Case& c : cases) {
    run(c.end_time, PendulumView::Shown);
    EXPECT_EQ(rig.row(23).substr(21, 17), std::string("Tempo sec. :") + c.readout) << "end time " << c.end_time;
  }
}

TEST_F(SceneTest, FirstDisplayLeavesOneCartAndThePendulumDrawn) {
  run(0, PendulumView::Shown);
  // The cart sprite XORed once onto the red panel at its starting place, x1 = 0.
  const SpriteImage& cart = p.sim.scene.cart_sprite;
  ASSERT_EQ(cart.width_px(), 17);
  ASSERT_EQ(cart.height(), 20);
  int cart_pixels = 0;
  for (int j = 0; j < cart.height(); ++j) {
    for (int i = 0; i < cart.width_px(); ++i) {
      const int sprite = (cart.byte(static_cast<std::size_t>(j * cart.row_bytes() + i / 4)) >> (6 - 2 * (i % 4))) & 3;
      cart_pixels += sprite != 2;
      ASSERT_EQ(rig.pixel(152 + i, 43 + j), 2 ^ sprite) << "cart pixel (" << i << ", " << j << ")";
    }
  }
  EXPECT_GT(cart_pixels, 50) << "the cart drawing was captured";
  // Rod 1 at −30 degrees: S1's centre lies 25 pixels left of the pivot, filled green.
  EXPECT_EQ(rig.pixel(135, 107), 1) << "sphere S1 is drawn at the first display";
}

TEST_F(SceneTest, HiddenRunDrawsNoPendulumBelowThePanel) {
  p.con.seed(5);
  randomize_initial_conditions(p.con.random_source(), p.sim.initial);
  run(0, PendulumView::Hidden);
  const std::vector<int> start = pixels_below_panel();
  run(0.95f, PendulumView::Hidden);
  const std::vector<int> end = pixels_below_panel();
  for (std::size_t k = 0; k < end.size(); ++k) {
    const int x = static_cast<int>(k) % kGraphicsWidth;
    const int y = static_cast<int>(k) / kGraphicsWidth + kPanelBottom + 1;
    ASSERT_TRUE(end[k] == 0 || end[k] == 3) << "pendulum colours at (" << x << ", " << y << ")";
    const bool readout = y >= 176 && y < 184 && x >= 264;  // row 23 from column 34
    if (!readout) {
      ASSERT_EQ(end[k], start[k]) << "a hidden run changed (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(rig.row(12).substr(14, 10), "*        *") << "the question mark stands for the pendulum";

  run(0.95f, PendulumView::Shown);
  int rod_pixels = 0;
  for (int pixel : pixels_below_panel()) rod_pixels += pixel == 1;
  EXPECT_GT(rod_pixels, 0) << "a visible run draws the pendulum below the panel";
}

TEST_F(SceneTest, EveryDisplayTicksAndLastsFiftyMilliseconds) {
  struct Case {
    float end_time;
    int displays;
  };
  const Case cases[] = {{0, 1}, {0.95f, 21}, {2, 42}};
  std::vector<double> deadlines;
  rig.host.on_time_wait = [&](const Adapter&, double deadline_s) { deadlines.push_back(deadline_s); };
  for (const Case& c : cases) {
    const std::size_t before = rig.host.tones().size();
    deadlines.clear();
    run(c.end_time, PendulumView::Shown);
    std::vector<ToneEvent> ticks;
    for (std::size_t k = before; k < rig.host.tones().size(); ++k)
      if (rig.host.tones()[k].frequency_hz == 300) ticks.push_back(rig.host.tones()[k]);
    ASSERT_EQ(static_cast<int>(ticks.size()), c.displays) << "ticks of a run to " << c.end_time << " s";
    for (const ToneEvent& tick : ticks) EXPECT_DOUBLE_EQ(tick.duration_ticks, 0.3f);
    // The first tick starts its display: the run lasts 50 ms a display from there.
    EXPECT_NEAR(rig.host.now_s() - ticks.front().start_s, 0.05 * c.displays, 1e-9)
        << "wall time of a run to " << c.end_time << " s";
    // Each display holds its picture until 50 ms after its tick began.
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      const double end = ticks[k].start_s + 0.05;
      const bool waited =
          std::any_of(deadlines.begin(), deadlines.end(), [end](double d) { return std::abs(d - end) < 1e-9; });
      EXPECT_TRUE(waited) << "display " << k << " of a run to " << c.end_time << " s";
    }
  }
}

TEST_F(SceneTest, PaceHoldsWhenTicksAreQueued) {
  p.con.music("MB");
  const double start = rig.host.now_s();
  run(0.95f, PendulumView::Hidden);
  EXPECT_NEAR(rig.host.now_s() - start, 21 * 0.05, 1e-9) << "a test run lasts 1.05 s with background music";
}

}  // namespace
}  // namespace morbi
