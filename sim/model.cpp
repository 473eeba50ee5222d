#include "sim/model.h"

namespace morbi {

void pendulum_derivatives(Program&) {}
void gill_step(Program&) {}
void begin_run(Program&) {}
void run_to_end_time(Program& p, ShowStep show) { show(p); }
void randomize_initial_conditions(Program&) {}

}  // namespace morbi
