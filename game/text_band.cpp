// The band of text rows 10 to 21 that the questions, the stake prompt and the question mark use.
#include "game/quiz.h"

namespace morbi {

void clear_text_rows(Console& con) {
  for (int row = 10; row <= 21; ++row) {
    con.locate(row, 1);
    con.print(kBlankTextRow);
  }
}

}  // namespace morbi
