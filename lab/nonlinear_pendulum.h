// The cart and double pendulum with its full equations of motion, not linearized: the real
// pendulum as a real one swings, for the lab to set beside the estimator that knows only the
// linearization about the hanging rest. Stepped by the game's own Runge–Kutta–Gill step, in
// double precision and in finer steps than the game's.
#pragma once

#include "lab/estimator_gains.h"
#include "sim/pendulum.h"

namespace morbi::lab {

/// The figures of the cart and pendulum: point masses at the rods' ends, massless rods.
struct CartPendulum {
  double g = kGravity;           // m/s^2, downwards (positive, unlike the game's PhysicalParams)
  double l1 = 1, l2 = 1;         // rods, m
  double M = 1, m1 = 1, m2 = 1;  // cart and spheres, kg
  double force = 0;              // on the cart along the rail, N (the game drives it with none)
};

/// The game's own cart and pendulum (PhysicalParams), with the lab's g.
CartPendulum game_cart_pendulum();

/// dx/dt of the state (x1 cart position, x2 its velocity, x3 rod 1's angle, x4 its rate, x5 rod
/// 2's angle, x6 its rate; angles from the downward vertical, as the game's).
Vector nonlinear_derivatives(const CartPendulum& p, const Vector& x);

/// Kinetic plus potential energy (zero with the spheres at the pivot's height), J.
double pendulum_energy(const CartPendulum& p, const Vector& x);

/// Gill's constants in full double precision: the figures the game's `gill_constants` gives
/// to six digits (1 - sqrt(1/2), 1 + sqrt(1/2), 1/6).
GillTable<double> exact_gill_constants();

/// The real pendulum's step in the lab, s: a twentieth of the game's 0.05 s.
inline constexpr double kNonlinearStep = 0.0025;

/// The pendulum moving under its full equations: the state, Gill's accumulators and clock.
class NonlinearPendulum {
 public:
  NonlinearPendulum(const CartPendulum& p, const Vector& start);
  /// One Runge–Kutta–Gill step of h seconds.
  void step(double h = kNonlinearStep);
  const Vector& state() const { return x_; }
  double time() const { return t_; }

 private:
  CartPendulum p_;
  GillTable<double> gill_;
  Vector x_{};
  Vector q_{};
  Vector f_{};
  double t_ = 0;
};

}  // namespace morbi::lab
