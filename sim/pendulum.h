// The cart and double pendulum: its parameters, initial conditions and state, the integrator's
// constants and accumulators, and the pure physics over them. Every real is a float, in the
// written order of operations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/images.h"

namespace morbi {

/// The model's physical parameters; g is entered negative, as the equations are written for it.
struct PhysicalParams {
  float g = -9.8f;
  float l1 = 1;  // rod 1, m
  float l2 = 1;  // rod 2, m
  float M = 1;   // cart, kg
  float m1 = 1;  // sphere S1, kg
  float m2 = 1;  // sphere S2, kg
};

/// Where a run starts: angles in degrees, velocities in m/s and rad/s.
struct InitialConditions {
  float x1 = 0;
  float theta1_deg = 0;
  float theta2_deg = 0;
  float v = 0;
  float omega1 = 0;
  float omega2 = 0;
};

/// Whether a run shows the pendulum, or hides it behind a question mark (a test's hidden run).
enum class PendulumView : std::uint8_t { Hidden, Shown };

struct RunSettings {
  float end_time_s = 0;
  PendulumView pendulum = PendulumView::Hidden;
};

/// x1 cart position (m), x2 its velocity, x3 rod-1 angle (rad), x4 its rate, x5 rod-2 angle,
/// x6 its rate; angles from the downward vertical, positive with the sphere to the right.
struct PendulumState {
  std::array<float, 6> x{};  // x[0] is x1
};
/// Where each of them stands in PendulumState::x (and its derivative in the derivatives' array).
inline constexpr std::size_t kCartPosition = 0;
inline constexpr std::size_t kCartVelocity = 1;
inline constexpr std::size_t kRod1Angle = 2;
inline constexpr std::size_t kRod1Rate = 3;
inline constexpr std::size_t kRod2Angle = 4;
inline constexpr std::size_t kRod2Rate = 5;

/// Gill's stage fractions τ, weights a, factors b and c: the game's as read from
/// `gill_constants`, in single precision.
template <typename Real>
struct GillTable {
  std::array<Real, 4> tau{};
  std::array<Real, 4> a{};
  std::array<Real, 4> b{};
  std::array<Real, 4> c{};
};
using GillCoefficients = GillTable<float>;

/// One Runge–Kutta–Gill step of h over the state x: four evaluations of `slope` (x to dx/dt,
/// kept in f), the accumulators q and the clock t carried along. Gill's form keeps q divided by
/// h, so the rounding errors of one stage are carried into the next instead of being lost. Every
/// expression keeps the written order of operations, in the precision of Real.
template <typename Real, std::size_t N, typename Slope>
void gill_stages(const GillTable<Real>& c, Real h, std::array<Real, N>& x, std::array<Real, N>& q,
                 std::array<Real, N>& f, Real& t, const Slope& slope) {
  for (std::size_t j = 0; j < 4; ++j) {
    t = c.tau[j] * h + t;
    f = slope(x);
    for (std::size_t i = 0; i < N; ++i) {
      const Real r = c.a[j] * (f[i] - c.b[j] * q[i]);
      x[i] = x[i] + h * r;
      q[i] = (q[i] - c.c[j] * f[i]) + r * 3;
    }
  }
}

/// The integrator's accumulators and clock, alive between runs.
struct RunData {
  std::array<float, 6> f{};  // derivatives of the last evaluation
  std::array<float, 6> q{};  // Gill's accumulators
  float t = 0;               // run time, s
};

/// What is kept of a drawn pendulum so it can be erased, in the lesson's own letters. Every one is
/// in screen pixels; rows grow downwards from the pivot's row.
struct PendulumPose {
  float P = 0;   // the pivot's column, where the cart's position puts it (80 pixels a metre)
  float a1 = 0;  // rod 1 across: from sphere S1 to the pivot (S1's column is P - a1)
  float b1 = 0;  // rod 1 down: from the pivot to sphere S1
  float a2 = 0;  // rod 2 across: from sphere S2 to S1 (S2's column is P - a1 - a2)
  float b2 = 0;  // rod 2 down: from S1 to sphere S2
};

/// The scene's own state during a run.
struct SceneState {
  SpriteImage cart_sprite;    // 17 × 20 pixels, captured anew by every scene
  float previous_cart_x = 0;  // m, as last displayed
  PendulumPose pose;          // the pendulum as last drawn
  double step_start_s = 0;    // sound-clock time the current display began (pace)
};

/// Everything a run of the pendulum reads and writes.
struct Simulation {
  PhysicalParams physical;
  InitialConditions initial;
  RunSettings run;
  PendulumState state;
  GillCoefficients gill;
  RunData run_data;
  SceneState scene;
};

/// f1…f6 of the state under the parameters.
std::array<float, 6> pendulum_derivatives(const PhysicalParams& k, const PendulumState& s);
/// One step of h = 0.05 s: the state, the accumulators q, the last derivatives f and run time t.
void gill_step(const PhysicalParams& k, const GillCoefficients& c, PendulumState& s, RunData& run);
/// The state a run starts from: the initial conditions with the angles in radians.
PendulumState initial_state(const InitialConditions& ic);

}  // namespace morbi
