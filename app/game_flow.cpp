#include "app/program.h"

namespace morbi {

void show_opening_screen(Program&) {}
void run_game(Program&) {}

}  // namespace morbi
