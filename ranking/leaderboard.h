// The 20-place leaderboard: in memory, in the file `graduor`, and its table.
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"
#include "ranking/board.h"

namespace morbi {

void load_leaderboard(Console& con, Ranking& ranking);
/// Inserts the player with the winnings; the place 1 to 20, or none. An entry with equal points
/// stays above the new one.
std::optional<int> place_score(Leaderboard& board, std::string_view player_name, float winnings);
void show_leaderboard(Console& con, const Leaderboard& board, int place);
void save_leaderboard(Console& con, Ranking& ranking);
void reset_leaderboard_file(Console& con, Ranking& ranking);

}  // namespace morbi
