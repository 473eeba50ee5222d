/*
 * Each leaderboard call here does nothing with its Program, and place_score reports no place.
 */
#include "ranking/leaderboard.h"

namespace morbi {

void load_leaderboard(Program&) {}
std::optional<int> place_score(Program&, float) { return std::nullopt; }
void show_leaderboard(Program&, int) {}
void save_leaderboard(Program&) {}
void reset_leaderboard_file(Program&) {}

}  // namespace morbi
