// The quiz's screens: one test's questions, stake, replay and verdict; the band of rows they
// use; the name entry. How the replies are judged is in game/questions.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "caption/cues.h"
#include "console/console.h"
#include "game/player.h"
#include "sim/pendulum.h"

namespace morbi {

/// A whole row of the 40-column screen in blanks.
inline constexpr std::string_view kBlankTextRow = "                                        ";
static_assert(kBlankTextRow.size() == 40);

/// Blanks text rows 10 to 21 (40 blanks from column 1 on each).
void clear_text_rows(Console& con);
/// Test number 1 to 4 (the example is test 1 while the game takes no stakes): questions about the
/// hidden run just made, the stake, the replay and the verdict.
void run_test(Console& con, Simulation& sim, GameState& game, int test_number);
/// Asks the stake until it is greater than 0 and at most 10000; leaves rows 10–21 blank.
void enter_bet(Console& con, GameState& game);
/// Takes the player's name key by key in the 10-place field on row 23.
/// Under the opening screen for the first game of a run; for another player's game, alone.
enum class NameScreen : std::uint8_t { Opening, AnotherPlayer };
void enter_player_name(Console& con, GameState& game, NameScreen screen = NameScreen::Opening);

}  // namespace morbi
