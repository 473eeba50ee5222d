// The 20-place leaderboard: in memory, in the file `graduor`, and its table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "ranking/board.h"

namespace morbi {

void load_leaderboard(Console& con, LeaderboardState& leaderboard);
/// Inserts the player with the winnings; the place 1 to 20, or none. An entry with equal points
/// stays above the new one.
/// The result is kept among the unsaved ones until a save puts it on disk.
std::optional<int> place_score(LeaderboardState& leaderboard, std::string_view player_name, float winnings);
/// The table, the place marked; under it, why the last save failed, when it did.
void show_leaderboard(Console& con, const LeaderboardState& leaderboard, int place);
/// Places this run's unsaved results into the file as it is now, under a lock; the board and
/// the place become the merged ones. A failure is logged and kept in leaderboard.file_warning.
void save_leaderboard(Console& con, LeaderboardState& leaderboard);
/// When results are still unsaved, tries the save again (the closing menu does, whatever the
/// player answers); nothing on the screen.
void retry_unsaved_results(Console& con, LeaderboardState& leaderboard);
/// As the program ends: a last try, then the results still unsaved are kept in a file of the
/// player's own (a later game places them on the board), and the log says which and where.
void keep_unsaved_results(Console& con, LeaderboardState& leaderboard);
/// Writes twenty empty records, keeping the old file as graduor.before-reset-STAMP.
void reset_leaderboard_file(Console& con, LeaderboardState& leaderboard);
/// Why the last save or reset failed, in brackets as the screen shows it; "" when it did not.
std::string file_warning_line(const LeaderboardState& leaderboard);
/// When the last save or reset failed: the headline and the reason in brackets on the row
/// below, from (row, col), in the given colours.
void show_file_warning(Console& con, const LeaderboardState& leaderboard, std::string_view headline, int row, int col,
                       int foreground, int background);

}  // namespace morbi
