// The full equations of the cart and double pendulum, from its Lagrangian.
//
// The cart at (x, 0) on the rail; S1 at (x + l1 sin a, -l1 cos a) and S2 at
// (x + l1 sin a + l2 sin b, -l1 cos a - l2 cos b), a = x3 and b = x5 measured from the downward
// vertical, the height upwards. With u = dx/dt, w1 = da/dt, w2 = db/dt and d = a - b:
//
//   T = 1/2 M u^2 + 1/2 m1 (u^2 + 2 u l1 w1 cos a + l1^2 w1^2)
//     + 1/2 m2 (u^2 + l1^2 w1^2 + l2^2 w2^2 + 2 u l1 w1 cos a + 2 u l2 w2 cos b
//               + 2 l1 l2 w1 w2 cos d)
//   V = -(m1 + m2) g l1 cos a - m2 g l2 cos b
//
// and Lagrange's equations d/dt dL/dq' - dL/dq = Q (Q the force F on the cart for x, 0 for the
// angles) give, with the accelerations on the left:
//
//   (M + m1 + m2) u' + (m1 + m2) l1 cos a w1' + m2 l2 cos b w2'
//       = F + (m1 + m2) l1 sin a w1^2 + m2 l2 sin b w2^2
//   (m1 + m2) l1 cos a u' + (m1 + m2) l1^2 w1' + m2 l1 l2 cos d w2'
//       = -m2 l1 l2 sin d w2^2 - (m1 + m2) g l1 sin a
//   m2 l2 cos b u' + m2 l1 l2 cos d w1' + m2 l2^2 w2'
//       = m2 l1 l2 sin d w1^2 - m2 g l2 sin b
//
// The matrix on the left is the kinetic energy's, symmetric and positive definite at every
// angle, so the three accelerations are always found (here by Cramer's rule). With sin a = a,
// cos a = 1 and the squares of the rates dropped, these are the game's linearized equations:
// with every mass and rod 1, u' = 2 g a, w1' = -4 g a + g b, w2' = 2 g a - 2 g b.
#include "lab/nonlinear_pendulum.h"

#include <cmath>

namespace morbi::lab {
namespace {

double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

}  // namespace

CartPendulum game_cart_pendulum() {
  const PhysicalParams k;
  CartPendulum p;
  p.l1 = k.l1, p.l2 = k.l2, p.M = k.M, p.m1 = k.m1, p.m2 = k.m2;
  return p;
}

Vector nonlinear_derivatives(const CartPendulum& p, const Vector& x) {
  const double sa = std::sin(x[kRod1Angle]), ca = std::cos(x[kRod1Angle]);
  const double sb = std::sin(x[kRod2Angle]), cb = std::cos(x[kRod2Angle]);
  const double sd = std::sin(x[kRod1Angle] - x[kRod2Angle]), cd = std::cos(x[kRod1Angle] - x[kRod2Angle]);
  const double w1 = x[kRod1Rate], w2 = x[kRod2Rate];
  const double m12 = p.m1 + p.m2;
  // The kinetic energy's matrix, and the right-hand sides.
  const double k11 = p.M + m12, k12 = m12 * p.l1 * ca, k13 = p.m2 * p.l2 * cb;
  const double k22 = m12 * p.l1 * p.l1, k23 = p.m2 * p.l1 * p.l2 * cd, k33 = p.m2 * p.l2 * p.l2;
  const double r1 = p.force + m12 * p.l1 * sa * w1 * w1 + p.m2 * p.l2 * sb * w2 * w2;
  const double r2 = -p.m2 * p.l1 * p.l2 * sd * w2 * w2 - m12 * p.g * p.l1 * sa;
  const double r3 = p.m2 * p.l1 * p.l2 * sd * w1 * w1 - p.m2 * p.g * p.l2 * sb;
  const double det = det3(k11, k12, k13, k12, k22, k23, k13, k23, k33);
  Vector d{};
  d[kCartPosition] = x[kCartVelocity];
  d[kCartVelocity] = det3(r1, k12, k13, r2, k22, k23, r3, k23, k33) / det;
  d[kRod1Angle] = w1;
  d[kRod1Rate] = det3(k11, r1, k13, k12, r2, k23, k13, r3, k33) / det;
  d[kRod2Angle] = w2;
  d[kRod2Rate] = det3(k11, k12, r1, k12, k22, r2, k13, k23, r3) / det;
  return d;
}

double pendulum_energy(const CartPendulum& p, const Vector& x) {
  const double u = x[kCartVelocity], w1 = x[kRod1Rate], w2 = x[kRod2Rate];
  const double a = x[kRod1Angle], b = x[kRod2Angle];
  // The spheres' velocities, each component apart.
  const double v1x = u + p.l1 * std::cos(a) * w1, v1y = p.l1 * std::sin(a) * w1;
  const double v2x = v1x + p.l2 * std::cos(b) * w2, v2y = v1y + p.l2 * std::sin(b) * w2;
  const double kinetic = 0.5 * (p.M * u * u + p.m1 * (v1x * v1x + v1y * v1y) + p.m2 * (v2x * v2x + v2y * v2y));
  const double h1 = -p.l1 * std::cos(a), h2 = h1 - p.l2 * std::cos(b);
  return kinetic + p.g * (p.m1 * h1 + p.m2 * h2);
}

GillTable<double> exact_gill_constants() {
  const double half_root = std::sqrt(0.5);
  GillTable<double> c;
  c.tau = {0, 0.5, 0, 0.5};
  c.a = {0.5, 1 - half_root, 1 + half_root, 1.0 / 6};
  c.b = {2, 1, 1, 2};
  c.c = {0.5, 1 - half_root, 1 + half_root, 0.5};
  return c;
}

NonlinearPendulum::NonlinearPendulum(const CartPendulum& p, const Vector& start)
    : p_(p), gill_(exact_gill_constants()), x_(start) {}

void NonlinearPendulum::step(double h) {
  gill_stages(gill_, h, x_, q_, f_, t_, [this](const Vector& x) { return nonlinear_derivatives(p_, x); });
}

}  // namespace morbi::lab
