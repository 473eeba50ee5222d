// One test: questions, stake, replay, verdict; and the band of rows the questions use.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// Blanks text rows 10 to 21 (40 blanks from column 1 on each).
void clear_text_rows(Program& p);
/// The test routine for test number 1 to 4 (the example test uses routine 1 with betting off).
void run_test(Program& p, int test_number);
/// Asks the stake until it is greater than 0 and at most 10000; leaves rows 10–21 blank.
void enter_bet(Program& p);
/// Takes the player's name key by key in the 10-place field on row 23.
void enter_player_name(Program& p);

}  // namespace morbi
