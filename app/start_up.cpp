#include "app/program.h"

namespace morbi {

int seed_from_clock(float, float, float) { return 0; }
void start_up(Program&) {}

}  // namespace morbi
