// The linearized cart and double pendulum, integrated by Runge–Kutta–Gill in single precision.
// Every expression keeps the written order of operations: the number of steps of a run and the
// time readout follow from how 0.05 accumulates in float, so the order is part of the game.
#include "sim/model.h"

#include <cmath>

namespace morbi {
namespace {

constexpr float kStep = 0.05f;       // h, s
constexpr float kPi = 3.1415927f;    // π in single precision, for degrees to radians
constexpr int kDisplayInterval = 1;  // steps between two displays

}  // namespace

std::array<float, 6> pendulum_derivatives(const PhysicalParams& k, const PendulumState& s) {
  const auto& x = s.x;
  std::array<float, 6> f{};
  const float x3 = x[kRod1Angle];
  const float x5 = x[kRod2Angle];
  f[kCartPosition] = x[kCartVelocity];
  f[kCartVelocity] = (((-x3) * (k.m1 + k.m2)) * k.g) / k.M;
  f[kRod1Angle] = x[kRod1Rate];
  f[kRod1Rate] =
      (((((k.m2 / k.m1) + (k.m1 / k.M)) + (k.m2 / k.M)) + 1) * x3 * k.g) / k.l1 - ((x5 / (k.m1 * k.l1)) * k.m2) * k.g;
  f[kRod2Angle] = x[kRod2Rate];
  f[kRod2Rate] = ((((-x3) * (k.m1 + k.m2)) / (k.l2 * k.m1)) * k.g) + ((((k.m1 + k.m2) / (k.l2 * k.m1)) * x5) * k.g);
  return f;
}

void gill_step(const PhysicalParams& k, const GillCoefficients& c, PendulumState& s, RunData& run) {
  gill_stages(c, kStep, s.x, run.q, run.f, run.t,
              [&k](const std::array<float, 6>& x) { return pendulum_derivatives(k, PendulumState{x}); });
}

PendulumState initial_state(const InitialConditions& ic) {
  PendulumState s;
  auto& x = s.x;
  x[kCartPosition] = ic.x1;
  x[kRod1Angle] = (ic.theta1_deg * kPi) / 180;
  x[kRod2Angle] = (ic.theta2_deg * kPi) / 180;
  x[kCartVelocity] = ic.v;
  x[kRod1Rate] = ic.omega1;
  x[kRod2Rate] = ic.omega2;
  return s;
}

void begin_run(DataLists& data, Simulation& sim) {
  // The constants are read afresh for every run, so a replay starts from exactly the same
  // numbers as the run it repeats.
  data.rewind("gill_constants");
  for (auto* group : {&sim.gill.tau, &sim.gill.a, &sim.gill.b, &sim.gill.c})
    for (float& value : *group) value = data.read_number();
  sim.state = initial_state(sim.initial);
  sim.run_data.q.fill(0);
  sim.run_data.f.fill(0);
  sim.run_data.t = 0;
}

void run_to_end_time(Simulation& sim, const ShowStep& show) {
  // A display happens whenever the steps since the last one reach the interval; with an
  // interval of 1 that is the initial state and every step.
  int since_display = kDisplayInterval;
  for (;;) {
    if (since_display - kDisplayInterval >= 0) {
      show(sim);
      since_display = 0;
    }
    if (sim.run_data.t - sim.run.end_time_s >= 0) return;
    gill_step(sim.physical, sim.gill, sim.state, sim.run_data);
    ++since_display;
  }
}

void randomize_initial_conditions(Random& random, InitialConditions& ic) {
  ic.x1 = 0;
  ic.v = random.next() - 0.5f;
  ic.theta1_deg = std::floor(random.next() * 61) - 30;
  ic.theta2_deg = std::floor(random.next() * 61) - 30;
  ic.omega1 = random.next() - 0.5f;
  ic.omega2 = random.next() - 0.5f;
}

}  // namespace morbi
