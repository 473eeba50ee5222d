// The stake on one test: more than 0 and at most 10000 lire, fractions as typed.
#include "game/quiz.h"

namespace morbi {

void enter_bet(Console& con, GameState& game) {
  for (;;) {
    con.locate(13, 1);
    con.print(kBlankTextRow);
    con.locate(13, 1);
    game.stake = con.input_number("Quanto scommetti ? ");
    if (game.stake > 0 && game.stake <= 10000) break;
  }
  // A long reply may have wrapped below row 13; the band is cleared whole.
  clear_text_rows(con);
}

}  // namespace morbi
