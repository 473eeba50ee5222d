// Placing a result among the twenty: below every entry with at least as many points.
#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"

namespace morbi {

std::optional<int> place_score(LeaderboardState& leaderboard, std::string_view player_name, float winnings) {
  const LeaderboardEntry result{std::string(player_name), winnings};
  leaderboard.place = place_entry(leaderboard.records, result);
  // Kept until a save has put it on disk, so a save that fails loses nothing at the next one.
  if (leaderboard.place) leaderboard.unsaved_results.push_back(result);
  return leaderboard.place;
}

}  // namespace morbi
