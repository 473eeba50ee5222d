#include "app/program.h"

namespace morbi {

NextGame show_closing_menu(Program& p) { p.con.end_program(0); }

}  // namespace morbi
