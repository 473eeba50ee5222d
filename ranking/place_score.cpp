// Placing a result among the twenty: below every entry with at least as many points.
#include "ranking/board_merge.h"
#include "ranking/leaderboard.h"

namespace morbi {

std::optional<int> place_score(Program& p, float winnings) {
  const LeaderboardEntry result{p.game.player_name, winnings};
  p.place = place_entry(p.board, result);
  // Kept until a save has put it on disk, so a save that fails loses nothing at the next one.
  if (p.place) p.unsaved_results.push_back(result);
  return p.place;
}

}  // namespace morbi
