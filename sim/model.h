// A run of the pendulum: reading the integrator's constants, stepping to the end time with a
// display at every step, and the random initial conditions of a test.
#pragma once

#include <functional>

#include "console/data_lists.h"
#include "console/random.h"
#include "sim/pendulum.h"

namespace morbi {

/// The display called by run_to_end_time for every state shown.
using ShowStep = std::function<void(Simulation&)>;

/// Reads the Gill constants afresh, sets the state from the initial conditions, q = f = 0, t = 0.
void begin_run(DataLists& data, Simulation& sim);
/// Shows the initial state, then steps and shows until t reaches the end time.
void run_to_end_time(Simulation& sim, const ShowStep& show);
/// New random initial conditions for a test (x1 stays 0), drawn from the console's generator.
void randomize_initial_conditions(Random& random, InitialConditions& initial);

}  // namespace morbi
