/*
 * Gives the screen routines empty bodies and the player a fixed name.
 */
#include "game/tests.h"

namespace morbi {

void clear_text_rows(Program&) {}
void run_test(Program&, int) {}
void enter_bet(Program&) {}
void enter_player_name(Program& p) { p.game.player_name = "X"; }

}  // namespace morbi
