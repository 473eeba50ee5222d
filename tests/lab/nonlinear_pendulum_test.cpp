// The full pendulum's equations against a derivation of their own (sympy from the Lagrangian,
// tests/lab/nonlinear_reference.py), its energy kept, its small swings the linear model's, and
// the lab's comparison with it: the linear estimator follows a small swing, not the larger one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/data_lists.h"
#include "lab/comparison_run.h"
#include "lab/estimator_gains.h"
#include "lab/nonlinear_pendulum.h"
#include "lab/observability.h"
#include "sim/model.h"

namespace morbi {
namespace {

using lab::CartPendulum;
using lab::Vector;

struct DerivativeCase {
  const char* name;
  CartPendulum p;
  Vector x;
  double accelerations[3];  // x2', x4', x6' by tests/lab/nonlinear_reference.py
  double energy;
};

// The reference's states and figures, every input an exact decimal; the third case nearly upside
// down with a force on the cart, where every term of the equations counts.
TEST(NonlinearPendulum, TheDerivativesAreTheLagrangiansAtHandWorkedStates) {
  const DerivativeCase cases[] = {
      {"game",
       {.g = 9.8, .l1 = 1, .l2 = 1, .M = 1, .m1 = 1, .m2 = 1, .force = 0},
       {-0.6, 0.25, 0.7, -0.5, -1, 0.3},
       {3.54444181040183083283627240743, -8.71740444644701731524232426323, 5.45607220308292579331113517591},
       -20.0284806680204253102897828841},
      {"uneven",
       {.g = 9.8, .l1 = 1.2, .l2 = 0.8, .M = 2, .m1 = 1.5, .m2 = 0.5, .force = 0.75},
       {0.1, -0.4, 1.2, 0.9, -1.3, -1.4},
       {2.18440063641580238754196501808, -8.20821083125327664346121505947, 1.93639210830425456278376336419},
       -7.53987549707289806266734268378},
      {"upside",
       {.g = 9.81, .l1 = 0.5, .l2 = 1.5, .M = 2.5, .m1 = 1.0 / 3, .m2 = 1.75, .force = -2},
       {0, 1, 3.1, -0.2, 2, 2.5},
       {-0.841384162913262518165134813268, -11.4641848585975023286156975589, -4.43497871606206613525784162197},
       32.7125014616037844006586719194},
  };
  for (const DerivativeCase& k : cases) {
    SCOPED_TRACE(k.name);
    const Vector d = lab::nonlinear_derivatives(k.p, k.x);
    EXPECT_EQ(d[0], k.x[1]);
    EXPECT_EQ(d[2], k.x[3]);
    EXPECT_EQ(d[4], k.x[5]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[2 * i + 1], k.accelerations[i], 1e-12 * std::abs(k.accelerations[i]));
    EXPECT_NEAR(lab::pendulum_energy(k.p, k.x), k.energy, 1e-12 * std::abs(k.energy));
  }
}

// The game's data gives Gill's constants to six digits; the full pendulum's are the same numbers.
TEST(NonlinearPendulum, GillsConstantsAreTheGamesInFull) {
  DataLists lists;
  Simulation sim;
  begin_run(lists, sim);
  const GillTable<double> exact = lab::exact_gill_constants();
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(exact.tau[j], sim.gill.tau[j], 5e-6);
    EXPECT_NEAR(exact.a[j], sim.gill.a[j], 5e-6);
    EXPECT_NEAR(exact.b[j], sim.gill.b[j], 5e-6);
    EXPECT_NEAR(exact.c[j], sim.gill.c[j], 5e-6);
  }
}

// The largest change of the energy over `seconds` in steps of h, relative to the energy the
// motion trades (the potential's depth from the hanging rest).
double energy_drift(const Vector& start, double h, double seconds) {
  const CartPendulum p = lab::game_cart_pendulum();
  lab::NonlinearPendulum pendulum(p, start);
  const double e0 = lab::pendulum_energy(p, start);
  const double scale = e0 - lab::pendulum_energy(p, Vector{});
  double most = 0;
  const int steps = static_cast<int>(std::lround(seconds / h));
  for (int n = 0; n < steps; ++n) {
    pendulum.step(h);
    most = std::max(most, std::abs(lab::pendulum_energy(p, pendulum.state()) - e0));
  }
  return most / scale;
}

// Without force or friction the energy stays. Runge–Kutta–Gill is of the fourth order: at the
// lab's 0.0025 s, with the fastest swing about 7 rad/s (h w = 0.0175), a step errs by about
// (h w)^5 / 120 ~ 1e-11 of the motion, so 3200 steps keep the energy to about 1e-7 even where
// the rods whirl; 1e-6 leaves room and still fails any term of the equations mistaken. Halving
// a step of 0.0125 s divides the drift by 2^4 = 16 or more (2^5 where the swing is nearly
// harmonic); a step of lower order, as from a wrong constant, by 8 at most. (At the game's own
// 0.05 s the larger swing's energy drifts by over 1% in 8 s: hence the lab's finer step.)
TEST(NonlinearPendulum, WithoutForceTheEnergyIsKept) {
  const Vector starts[] = {{-0.6, 0, 0.7, 0, -1.0, 0}, {0, 0.5, 2.5, -1, -2.0, 3}, {0, 0, 0.05, 0, 0.02, 0}};
  for (const Vector& start : starts) {
    SCOPED_TRACE(testing::Message() << "rods at " << start[2] << ", " << start[4]);
    EXPECT_LT(energy_drift(start, lab::kNonlinearStep, 8), 1e-6);
    const double coarse = energy_drift(start, 0.0125, 2), fine = energy_drift(start, 0.00625, 2);
    EXPECT_GT(coarse / fine, 12);
    EXPECT_LT(coarse / fine, 40);
  }
}

// From a swing of amplitude A the full pendulum parts from the linear one by a share of A that
// goes as A^2 (sin a = a - a^3/6): halving A quarters it. Both are stepped by the same Gill step,
// so what differs is the model alone.
TEST(NonlinearPendulum, SmallSwingsFollowTheLinearModel) {
  const lab::Matrix a = lab::pendulum_matrix();
  const auto linear = [&a](const Vector& x) {
    Vector d{};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) d[i] += a[i][j] * x[j];
    return d;
  };
  const double amplitudes[] = {0.1, 0.05, 0.025, 0.0125};
  std::vector<double> share;
  for (double amplitude : amplitudes) {
    const Vector start{0, 0, amplitude, 0, -1.4 * amplitude, 0};
    lab::NonlinearPendulum full(lab::game_cart_pendulum(), start);
    Vector x = start, q{}, f{};
    double t = 0;
    const GillTable<double> gill = lab::exact_gill_constants();
    double most = 0;
    for (int n = 0; n < 1200; ++n) {  // 3 s
      full.step();
      gill_stages(gill, lab::kNonlinearStep, x, q, f, t, linear);
      for (int i = 0; i < 6; ++i) most = std::max(most, std::abs(full.state()[i] - x[i]));
    }
    share.push_back(most / amplitude);
  }
  for (std::size_t i = 1; i < share.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "amplitude " << amplitudes[i]);
    EXPECT_NEAR(share[i - 1] / share[i], 4, 0.25);
  }
}

// The comparison: a small swing of the full pendulum is rebuilt within a pixel; the larger swing
// is not, though the same estimator rebuilds the lab's linear pendulum from it within a pixel.
TEST(NonlinearPendulum, TheLinearEstimatorStaysOffTheLargerSwing) {
  const lab::IntRow c{1, 0, 0, 0, 0, 0};
  struct Case {
    Vector real;
    bool nonlinear;
    bool within;
  };
  const Vector wide = lab::starting_state('2')->real;
  const Case cases[] = {
      {wide, false, true},
      {wide, true, false},
      {{-0.05, 0, 0.05, 0, -0.07, 0}, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "rod 1 at " << k.real[2] << (k.nonlinear ? ", full" : ", linear"));
    lab::ComparisonSetup setup;
    setup.c = c;
    setup.gains = lab::ackermann_gains(c, 6, {-5, -5.1, -5.2, -5.3, -5.4, -5.5});
    setup.real_start = k.real;
    setup.rebuilt_start = lab::starting_state('2')->rebuilt;
    setup.nonlinear = k.nonlinear;
    const auto frames = lab::run_comparison(setup);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(lab::kComparisonFrames + 1));
    EXPECT_EQ(lab::time_within_a_pixel(frames) >= 0, k.within);
    // The full pendulum's frames are its own motion: 20 of its steps a frame.
    if (k.nonlinear) {
      lab::NonlinearPendulum alone(lab::game_cart_pendulum(), k.real);
      for (int n = 0; n < 20 * lab::kComparisonFrames; ++n) alone.step();
      EXPECT_EQ(frames.back().real, alone.state());
    }
  }
}

}  // namespace
}  // namespace morbi
