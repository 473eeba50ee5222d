// The band of text rows 10 to 21 that the questions, the stake prompt and the question mark use.
#include "game/tests.h"

namespace morbi {

void clear_text_rows(Program& p) {
  for (int row = 10; row <= 21; ++row) {
    p.con.locate(row, 1);
    p.con.print("                                        ");
  }
}

}  // namespace morbi
