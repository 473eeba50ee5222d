// The stake on one test: more than 0 and at most 10000 lire, fractions as typed.
#include "game/tests.h"

namespace morbi {

void enter_bet(Program& p) {
  for (;;) {
    p.con.locate(13, 1);
    p.con.print("                                        ");
    p.con.locate(13, 1);
    p.game.stake = p.con.input_number("Quanto scommetti ? ");
    if (p.game.stake > 0 && p.game.stake <= 10000) break;
  }
  // A long reply may have wrapped below row 13; the band is cleared whole.
  clear_text_rows(p);
}

}  // namespace morbi
