// The linearized cart and double-pendulum model and its Runge–Kutta–Gill integration.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// The display called by run_to_end_time for every state shown.
using ShowStep = void (*)(Program&);

/// f1…f6 from the current state and the physical parameters.
void pendulum_derivatives(Program& p);
/// One step of h = 0.05 s: state, accumulators q and run time t.
void gill_step(Program& p);
/// Reads the Gill constants afresh, sets the state from the initial conditions, q = f = 0, t = 0.
void begin_run(Program& p);
/// Shows the initial state, then steps and shows until t reaches the end time.
void run_to_end_time(Program& p, ShowStep show);
/// New random initial conditions for a test (x1 stays 0).
void randomize_initial_conditions(Program& p);

}  // namespace morbi
