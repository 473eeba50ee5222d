// Placing a result among the twenty: below every entry with at least as many points.
#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"

namespace morbi {

std::optional<int> place_score(Ranking& ranking, std::string_view player_name, float winnings) {
  const LeaderboardEntry result{std::string(player_name), winnings};
  ranking.place = place_entry(ranking.board, result);
  // Kept until a save has put it on disk, so a save that fails loses nothing at the next one.
  if (ranking.place) ranking.unsaved_results.push_back(result);
  return ranking.place;
}

}  // namespace morbi
