#include "app/program.h"

namespace morbi {

void run_introduction(Program& p) { p.con.wait_key(); }
void draw_system_diagram(Program&) {}

}  // namespace morbi
