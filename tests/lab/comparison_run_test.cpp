// The lab's comparison, measured from its own frames: the error dies away at the rate of the
// slowest eigenvalue chosen, not at all for an output that cannot see the cart, and measurement
// noise leaves a floor that a faster estimator raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/data_lists.h"
#include "lab/comparison_run.h"
#include "lab/estimator_gains.h"
#include "lab/observability.h"
#include "sim/model.h"

namespace morbi {
namespace {

std::vector<lab::ComparisonFrame> run(const lab::IntRow& c, const std::vector<lab::Eigenvalue>& wanted, char start,
                                      char noise = '0', bool game = false) {
  const lab::StartingStates* s = lab::starting_state(start);
  const lab::NoiseLevel* n = lab::noise_level(noise);
  lab::ComparisonSetup setup;
  setup.c = c;
  setup.gains = lab::ackermann_gains(c, lab::observe(c).rank, wanted);
  setup.real_start = s->real;
  setup.rebuilt_start = s->rebuilt;
  setup.noise_amplitude = lab::noise_amplitude(*n, lab::output_unit(c));
  if (game) {
    DataLists lists;
    Simulation sim;
    begin_run(lists, sim);
    setup.game_steps = sim.gill;
  }
  return lab::run_comparison(setup);
}

// The slope of ln |e| against time over the frames from `from` to `to` seconds, least squares.
double decay_rate(const std::vector<lab::ComparisonFrame>& frames, double from, double to) {
  double n = 0, st = 0, sy = 0, stt = 0, sty = 0;
  for (const lab::ComparisonFrame& f : frames) {
    if (f.t < from - 1e-9 || f.t > to + 1e-9) continue;
    const double y = std::log(f.error);
    n += 1, st += f.t, sy += y, stt += f.t * f.t, sty += f.t * y;
  }
  return (n * sty - st * sy) / (n * stt - st * st);
}

struct RateCase {
  std::vector<lab::Eigenvalue> wanted;
  char start;
  double from, to;  // the window, once the faster errors have gone
};

TEST(LabComparison, TheErrorDiesAwayAtTheSlowestEigenvaluesRate) {
  const RateCase cases[] = {
      {{-1, -3, -4, -5, -6, -7}, '1', 4, 8},
      {{-1, -3, -4, -5, -6, -7}, '2', 4, 8},
      {{-2, -5, -6, -7, -8, -9}, '3', 2, 6},
      {{-1.5, {-4, 2}, {-4, -2}, -6, -7, -8}, '1', 3, 8},
  };
  for (const RateCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "slowest " << k.wanted[0].real() << ", start " << k.start);
    const auto frames = run({1, 0, 0, 0, 0, 0}, k.wanted, k.start);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(lab::kComparisonFrames + 1));
    EXPECT_NEAR(frames[20].t, 1.0, 1e-12);
    const double rate = decay_rate(frames, k.from, k.to);
    EXPECT_NEAR(rate / k.wanted[0].real(), 1, 0.1) << "measured " << rate;
    EXPECT_GE(lab::time_within_a_pixel(frames), 0) << "the rebuilt pendulum never caught up";
  }
}

// A faster estimator catches up sooner.
TEST(LabComparison, AFasterEstimatorIsWithinAPixelSooner) {
  const auto slow = run({1, 0, 0, 0, 0, 0}, {-2, -2.1, -2.2, -2.3, -2.4, -2.5}, '1');
  const auto fast = run({1, 0, 0, 0, 0, 0}, {-8, -8.1, -8.2, -8.3, -8.4, -8.5}, '1');
  ASSERT_GE(lab::time_within_a_pixel(slow), 0);
  ASSERT_GE(lab::time_within_a_pixel(fast), 0);
  EXPECT_LT(lab::time_within_a_pixel(fast), lab::time_within_a_pixel(slow));
}

// Measuring an angle, the rebuilt rods join the real ones but the rebuilt cart stays off.
TEST(LabComparison, AnAngleAloneRebuildsTheRodsButNeverTheCart) {
  for (const lab::IntRow& c : {lab::IntRow{0, 0, 1, 0, 0, 0}, lab::IntRow{0, 0, 1, 0, 1, 0}}) {
    for (char start : {'1', '3'}) {
      SCOPED_TRACE(testing::Message() << "start " << start);
      const auto frames = run(c, {-3, -3.1, -3.2, -3.3, -3.4, -3.5}, start);
      const lab::ComparisonFrame& last = frames.back();
      for (int i : {2, 3, 4, 5}) EXPECT_LT(std::abs(last.rebuilt[i] - last.real[i]), 1e-3) << "x" << i + 1;
      EXPECT_GT(std::abs(last.rebuilt[0] - last.real[0]), 0.05) << "the cart's error should stay";
      // The rods' error dies away; what is left is the cart's, which stays or drifts.
      double least = INFINITY;
      for (std::size_t i = 80; i < frames.size(); ++i) least = std::min(least, frames[i].error);
      EXPECT_GT(least, 0.3 * frames[80].error) << "the error should not die away";
      EXPECT_LT(lab::time_within_a_pixel(frames), 0);
    }
  }
}

// With noise on the measurement the error stops falling at a floor; faster gains raise it.
TEST(LabComparison, NoiseLeavesAFloorThatRisesWithTheSpeed) {
  const auto floor_of = [](double speed, char noise) {
    std::vector<lab::Eigenvalue> wanted;
    for (int k = 0; k < 6; ++k) wanted.emplace_back(-speed - 0.1 * k, 0);
    const auto frames = run({1, 0, 0, 0, 0, 0}, wanted, '1', noise);
    double sum = 0;
    int n = 0;
    for (std::size_t i = frames.size() - 40; i < frames.size(); ++i) sum += frames[i].error, ++n;
    return sum / n;
  };
  EXPECT_LT(floor_of(4, '0'), 1e-4);
  EXPECT_GT(floor_of(4, '1'), 10 * floor_of(4, '0'));
  EXPECT_GT(floor_of(4, '2'), 3 * floor_of(4, '1'));
  EXPECT_GT(floor_of(12, '2'), 3 * floor_of(4, '2'));
  // The same seed at every run: a replay shows the same noise.
  EXPECT_EQ(floor_of(5, '2'), floor_of(5, '2'));
}

// The distance a student reads: between each drawn point and its twin, in the plane. Worked by
// hand: a cart moved by d metres moves every point 48 d pixels; a rod turned by an angle a moves
// its sphere (and everything below it) along a chord of 2 * 50 * sin(a / 2) pixels.
TEST(LabComparison, TheDistanceIsThePlanesBetweenTwinPoints) {
  struct Case {
    const char* what;
    lab::Vector real, rebuilt;
    double pixels;
  };
  const Case cases[] = {
      {"the cart moved 1 cm", {0, 0, 0, 0, 0, 0}, {0.01, 0, 0, 0, 0, 0}, 0.48},
      // Rod 1 at 0.8 rad turned by 0.025: the chord slants, so neither axis alone reaches 1.
      {"rod 1 turned, slanting", {0, 0, 0.8, 0, 0.8, 0}, {0, 0, 0.825, 0, 0.8, 0}, 100 * std::sin(0.0125)},
      {"rod 2 turned", {0, 0, 0, 0, -1.0, 0}, {0, 0, 0, 0, -0.97, 0}, 100 * std::sin(0.015)},
      {"both carts beyond the left edge are drawn at it", {-3, 0, 0, 0, 0, 0}, {-4, 0, 0, 0, 0, 0}, 0},
      {"both rods upside down: S2 from 100 below to 100 above", {0, 0, 0, 0, 0, 0}, {0, 0, M_PI, 0, M_PI, 0}, 200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_NEAR(lab::pixel_distance(k.real, k.rebuilt), k.pixels, 1e-9);
  }
  // The slanting case is the one a per-axis measure would call within a pixel.
  EXPECT_GT(100 * std::sin(0.0125), 1);
  EXPECT_LT(50 * (std::sin(0.825) - std::sin(0.8)), 1);
  EXPECT_LT(50 * (std::cos(0.8) - std::cos(0.825)), 1);
}

// "Within a pixel from T" holds only to the last frame and for at least a second.
TEST(LabComparison, WithinAPixelHoldsToTheEndAndForASecond) {
  struct Case {
    const char* what;
    double first_below;    // frames from this time on are within a pixel...
    double dip_from = -1;  // ...and these earlier ones too (a dip that ends)
    double dip_to = -1;
    double last_pixels = 0.5;
    double within;
  };
  const Case cases[] = {
      {"from 2.75 s on", 2.75, -1, -1, 0.5, 2.75},
      {"the last frame only", 8.0, -1, -1, 0.5, -1},
      {"exactly the last second", 7.0, -1, -1, 0.5, 7.0},
      {"a frame short of a second", 7.05, -1, -1, 0.5, -1},
      {"an earlier dip does not count", 3.0, 1.0, 1.5, 0.5, 3.0},
      {"not within at the end", 2.0, -1, -1, 1.0, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<lab::ComparisonFrame> frames;
    for (int n = 0; n <= lab::kComparisonFrames; ++n) {
      lab::ComparisonFrame f;
      f.t = n * lab::kFrameSeconds;
      const bool below = f.t >= k.first_below - 1e-9 || (f.t >= k.dip_from - 1e-9 && f.t <= k.dip_to + 1e-9);
      f.pixels = below ? 0.5 : 3;
      frames.push_back(f);
    }
    frames.back().pixels = k.last_pixels;
    EXPECT_NEAR(lab::time_within_a_pixel(frames), k.within, 1e-9);
  }
}

// With large noise on a fast estimator, the pendulums only touch within a pixel now and then:
// never for long, as the end line says.
TEST(LabComparison, NoisyFastEstimatorIsNeverWithinAPixelForLong) {
  const auto frames = run({1, 0, 0, 0, 0, 0}, {-0.5, -1, -10, -20, -50, -100}, '1', '2');
  EXPECT_LT(lab::time_within_a_pixel(frames), 0);
}

// The game's own pendulum as the real one is the game's integrator on the game's equations:
// after 8 s its state is, to the bit, what the game's own steps give.
TEST(LabComparison, TheGamesPendulumIsTheGamesStepsToTheBit) {
  for (char start : {'1', '2'}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const auto frames = run({1, 0, 0, 0, 0, 0}, {-3, -3.1, -3.2, -3.3, -3.4, -3.5}, start, '0', true);
    DataLists lists;
    Simulation sim;
    begin_run(lists, sim);
    for (int i = 0; i < 6; ++i) sim.state.x[i] = static_cast<float>(lab::starting_state(start)->real[i]);
    for (int n = 0; n < lab::kComparisonFrames; ++n) gill_step(sim.physical, sim.gill, sim.state, sim.run_data);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<float>(frames.back().real[i]), sim.state.x[i]) << "x" << i + 1;
    // The estimator, on the lab's model, still follows it within a few pixels.
    EXPECT_LT(frames.back().pixels, 5);
  }
}

// An unstable set grows as its fastest growing eigenvalue says, and is held before it overflows.
TEST(LabComparison, AnErrorThatGrowsGrowsAtItsRateAndStaysANumber) {
  const auto slow = run({1, 0, 0, 0, 0, 0}, {1, -3, -4, -5, -6, -7}, '1');
  EXPECT_NEAR(decay_rate(slow, 3, 8), 1, 0.05);
  EXPECT_GT(lab::error_growth(slow), 10);
  const auto fast = run({1, 0, 0, 0, 0, 0}, {50, -3, -4, -5, -6, -7}, '1');
  for (const lab::ComparisonFrame& f : fast) ASSERT_TRUE(std::isfinite(f.error)) << f.t;
  EXPECT_LE(fast.back().error, 10 * lab::kLargestError);
  EXPECT_GT(lab::error_growth(fast), 1e5);
}

}  // namespace
}  // namespace morbi
