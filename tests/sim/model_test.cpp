// The integrator in single precision: the numbers that decide how many steps a run makes and
// what the time readout shows.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sim/model.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// The physics on plain structs: no console, no host, no files. The data lists are the embedded
// ones, as the game reads them.
struct ModelTest : ::testing::Test {
  DataLists data;
  Simulation sim;
  // The first element is the initial state, so a run of n steps leaves n + 1 of them. shown_t
  // holds the run time of the same display at the same index.
  std::vector<PendulumState> shown;  // every state displayed by the last run
  std::vector<float> shown_t;

  // Runs from the current initial conditions and returns the number of steps made.
  int run(float end_time) {
    // Both lists are emptied so that the count returned covers this run alone. An end time of 0
    // gives one display and so 0 steps.
    shown.clear();
    shown_t.clear();
    sim.run.end_time_s = end_time;
    begin_run(data, sim);
    run_to_end_time(sim, [this](Simulation& s) {
      shown.push_back(s.state);
      shown_t.push_back(s.run_data.t);
    });
    return static_cast<int>(shown.size()) - 1;
  }
};

TEST(PendulumDerivatives, ATiltedFirstRodGivesTheLinearizedOnes) {
  PendulumState state;
  // The components are cart position and speed, then angle and angular speed of rod 1 and of rod
  // 2. Only rod 1's angle is set, to 0.1 radians, so the expected values are 0.1 times 19.6, -39.2
  // and 19.6, and the rates of the positions and angles stay 0.
  state.x = {0, 0, 0.1f, 0, 0, 0};
  const std::array<float, 6> f = pendulum_derivatives(PhysicalParams{}, state);
  const std::array<float, 6> expected = {0, 1.96f, 0, -3.92f, 0, 1.96f};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f[i], expected[i]) << "derivative f" << i + 1;
    EXPECT_NEAR(f[i], expected[i], 1e-6) << "derivative f" << i + 1;
  }
}

TEST_F(ModelTest, RunTimeAccumulatesInSinglePrecision) {
  struct Case {
    int steps;
    float t;
  };
  // The rounded sums fall just short of the exact times: 19 steps give 0.94999963, not 0.95, and
  // 40 give 1.9999987, not 2. A run to either end time therefore makes one step more than exact
  // arithmetic would.
  const Case cases[] = {{19, 0.94999963f}, {20, 0.99999958f}, {40, 1.9999987f}, {41, 2.0499988f}};
  begin_run(data, sim);
  int done = 0;
  for (const Case& c : cases) {
    // The count carries over from case to case, so the step totals must not decrease: 19 steps,
    // then 1, 20 and 1 more.
    for (; done < c.steps; ++done) gill_step(sim.physical, sim.gill, sim.state, sim.run_data);
    // Comparing bit patterns demands the very same float, with no tolerance for a different
    // rounding.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(sim.run_data.t), std::bit_cast<std::uint32_t>(c.t))
        << "after " << c.steps << " steps t is " << sim.run_data.t;
  }
}

TEST_F(ModelTest, EndTimeDecidesTheNumberOfSteps) {
  struct Case {
    float end_time;
    int steps;
  };
  // Follows from the sums pinned above: t is still below 0.95 after 19 steps and below 2 after 40,
  // so steps 20 and 41 are made as well.
  const Case cases[] = {{0, 0}, {0.95f, 20}, {2, 41}};
  sim.initial.theta1_deg = -30;
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.end_time), c.steps) << "end time " << c.end_time;
    EXPECT_EQ(shown_t.front(), 0.0f) << "the first display shows the initial state";
  }
}

TEST_F(ModelTest, PendulumAtRestStaysExactlyAtRest) {
  sim.initial = InitialConditions{};
  run(2);
  for (std::size_t k = 0; k < shown.size(); ++k)
    for (float x : shown[k].x) ASSERT_EQ(x, 0.0f) << "display " << k << " moved a pendulum at rest";
}

TEST_F(ModelTest, TwoRunsFromTheSameStartAreBitIdentical) {
  sim.initial = InitialConditions{0, 17, -23, 0.31f, -0.12f, 0.44f};
  run(0.95f);
  // A copy is needed because the next run clears the list.
  const std::vector<PendulumState> first = shown;
  // Leftovers of the last run and spoiled constants must not reach the replay.
  sim.gill.a[1] = 0.3f;
  // begin_run has to reset these carried values as well as reload the constants. If either leaked
  // into the steps, the bits compared below would differ.
  sim.run_data.q.fill(7);
  run(0.95f);
  ASSERT_EQ(shown.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k)
    for (std::size_t i = 0; i < 6; ++i)
      ASSERT_EQ(std::bit_cast<std::uint32_t>(shown[k].x[i]), std::bit_cast<std::uint32_t>(first[k].x[i]))
          << "the replay differs at display " << k << ", component x" << i + 1;
}

// The same linear system in double precision with the classical Runge–Kutta method: an
// independent reference the single-precision Gill steps must stay close to.
std::array<double, 6> reference_state(const InitialConditions& ic, int steps) {
  const double pi = 3.14159265358979;
  // The starting angles come in degrees and the equations need radians. The order is that of the
  // simulation's state, so the two can be compared index by index.
  std::array<double, 6> x = {ic.x1, ic.v, ic.theta1_deg * pi / 180, ic.omega1, ic.theta2_deg * pi / 180, ic.omega2};
  auto rate = [](const std::array<double, 6>& s) {
    // The same coefficients as in the derivatives test: with only s[2] = 0.1 this gives 1.96,
    // -3.92 and 1.96 at the odd indices.
    return std::array<double, 6>{s[1], 19.6 * s[2], s[3], -39.2 * s[2] + 9.8 * s[4], s[5], 19.6 * s[2] - 19.6 * s[4]};
  };
  const double h = 0.05;
  for (int n = 0; n < steps; ++n) {
    // Returns the step's starting state moved by f * h along the slope k. It sees x by reference,
    // so x may change only after all four slopes are known.
    auto shifted = [&](const std::array<double, 6>& k, double f) {
      std::array<double, 6> s = x;
      for (std::size_t i = 0; i < 6; ++i) s[i] += f * h * k[i];
      return s;
    };
    const auto k1 = rate(x);
    const auto k2 = rate(shifted(k1, 0.5));
    const auto k3 = rate(shifted(k2, 0.5));
    const auto k4 = rate(shifted(k3, 1));
    // The weights 1, 2, 2, 1 add up to 6, hence the division of h by 6.
    for (std::size_t i = 0; i < 6; ++i) x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
  }
  return x;
}

TEST_F(ModelTest, RunsEndInTheirPinnedStates) {
  struct Case {
    InitialConditions start;
    float end_time;
    int steps;
    std::array<float, 6> end;  // the bit patterns every build must reproduce
  };
  // The hexadecimal literals state each float exactly, so no decimal rounding stands between the
  // list and the bits compared.
  const Case cases[] = {
      {{0, -30, 0, 0, 0, 0},
       2,
       41,
       {-0x1.b98c34p-3f, -0x1.aac814p+0f, -0x1.1b23ecp-3f, 0x1.8a7d64p+1f, -0x1.fb7c32p-4f, -0x1.299d82p+0f}},
      {{0, 12, -7, 0.3f, -0.2f, 0.4f},
       0.95f,
       20,
       {0x1.70322ap-2f, 0x1.8e3b9cp-1f, 0x1.18bbb2p-3f, -0x1.f46da4p-1f, -0x1.3fc8e4p-3f, 0x1.0af566p-1f}},
  };
  for (const Case& c : cases) {
    sim.initial = c.start;
    ASSERT_EQ(run(c.end_time), c.steps);
    // The reference makes the same number of steps and not the same end time: the first case is
    // compared after 41 steps of 0.05, at 2.05 s.
    const std::array<double, 6> reference = reference_state(c.start, c.steps);
    for (std::size_t i = 0; i < 6; ++i) {
      // The two checks differ in purpose: this one catches any change in the rounding, while the
      // tolerance of 1e-3 below ties the pinned numbers to the physics.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(sim.state.x[i]), std::bit_cast<std::uint32_t>(c.end[i]))
          << "x" << i + 1 << " after " << c.steps << " steps is " << sim.state.x[i];
      EXPECT_NEAR(sim.state.x[i], reference[i], 1e-3) << "x" << i + 1 << " strays from the exact motion";
    }
  }
}

TEST_F(ModelTest, AnglesAreConvertedWithSinglePrecisionPi) {
  // The starting conditions list both angles before the speeds, whereas the state puts each speed
  // after its position or angle. All six values differ, so a swapped pair would show.
  sim.initial = InitialConditions{0.5f, -30, 15, 0.25f, -0.125f, 0.375f};
  begin_run(data, sim);
  // Multiplying first and dividing afterwards, all in float, is part of what is pinned, since
  // another order could round differently.
  const std::array<float, 6> expected = {0.5f,  0.25f, (-30 * 3.1415927f) / 180, -0.125f, (15 * 3.1415927f) / 180,
                                         0.375f};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sim.state.x[i], expected[i]) << "component x" << i + 1;
}

TEST(RandomStarts, StayWithinTheirRanges) {
  test::Rig rig;
  Program& p = rig.p;
  bool saw_minus_30 = false;
  bool saw_plus_30 = false;
  // A fixed seed makes the draws repeatable, so the test cannot pass on one run and fail on the
  // next by chance.
  p.con.seed(77);
  // Each draw gives two angles, so there are 6000 chances to meet both ends of the 61 whole
  // degrees from -30 to 30.
  for (int draw = 0; draw < 3000; ++draw) {
    randomize_initial_conditions(p.con.random_source(), p.sim.initial);
    const InitialConditions& ic = p.sim.initial;
    ASSERT_EQ(ic.x1, 0.0f);
    for (float angle : {ic.theta1_deg, ic.theta2_deg}) {
      ASSERT_EQ(angle, std::floor(angle)) << "angles are whole degrees";
      ASSERT_GE(angle, -30);
      ASSERT_LE(angle, 30);
      saw_minus_30 = saw_minus_30 || angle == -30;
      saw_plus_30 = saw_plus_30 || angle == 30;
    }
    for (float rate : {ic.v, ic.omega1, ic.omega2}) {
      // The rates exclude their upper limit, unlike the angles, which may reach both of theirs.
      ASSERT_GE(rate, -0.5f);
      ASSERT_LT(rate, 0.5f);
    }
  }
  EXPECT_TRUE(saw_minus_30 && saw_plus_30) << "both extreme angles can be drawn";
}

}  // namespace
}  // namespace morbi
