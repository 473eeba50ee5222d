// The 20-place leaderboard: in memory, in the file `graduor`, and its table.
#pragma once

#include <optional>
#include <string_view>

#include "app/program_state.h"

namespace morbi {

void load_leaderboard(Program& p);
/// Inserts the player with the winnings; the place 1 to 20, or none. An entry with equal points
/// stays above the new one.
std::optional<int> place_score(Program& p, float winnings);
void show_leaderboard(Program& p, int place);
/// Places this run's unsaved results into the file as it is now, under a lock; the board and
/// the place become the merged ones. A failure is logged and kept in p.file_warning.
void save_leaderboard(Program& p);
/// Writes twenty empty records, keeping the old file as graduor.before-reset-STAMP.
void reset_leaderboard_file(Program& p);
/// When the last save or reset failed: the headline and the reason in brackets on the row
/// below, from (row, col), in the given colours.
void show_file_warning(Program& p, std::string_view headline, int row, int col, int foreground, int background);

}  // namespace morbi
