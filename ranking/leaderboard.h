// The 20-place leaderboard: in memory, in the file `graduor`, and its table.
#pragma once

#include <optional>

#include "app/program_state.h"

namespace morbi {

void load_leaderboard(Program& p);
/// Inserts the player with the winnings; the place 1 to 20, or none. An entry with equal points
/// stays above the new one.
std::optional<int> place_score(Program& p, float winnings);
void show_leaderboard(Program& p, int place);
void save_leaderboard(Program& p);
void reset_leaderboard_file(Program& p);

}  // namespace morbi
