// The lab's comparison, measured from its own frames: the error dies away at the rate of the
// slowest eigenvalue chosen, not at all for an output that cannot see the cart, and measurement
// noise leaves a floor that a faster estimator raises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lab/comparison_run.h"
#include "lab/estimator_gains.h"
#include "lab/observability.h"

namespace morbi {
namespace {

std::vector<lab::ComparisonFrame> run(const lab::IntRow& c, const std::vector<lab::Eigenvalue>& wanted, char start,
                                      char noise = '0') {
  const lab::StartingStates* s = lab::starting_state(start);
  const lab::NoiseLevel* n = lab::noise_level(noise);
  lab::ComparisonSetup setup;
  setup.c = c;
  setup.gains = lab::ackermann_gains(c, lab::observe(c).rank, wanted);
  setup.real_start = s->real;
  setup.rebuilt_start = s->rebuilt;
  setup.noise_amplitude = n->amplitude;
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

}  // namespace
}  // namespace morbi
