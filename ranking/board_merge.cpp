// A save merges this run's results into the board as another game may have left it: each
// result is placed by the same rule as in play, so equal points keep the earlier result higher.
#include "ranking/board_merge.h"

namespace morbi {

std::optional<int> place_entry(Leaderboard& leaderboard, const LeaderboardEntry& entry) {
  auto& entries = leaderboard.entries;
  const int places = static_cast<int>(entries.size());
  int place = 0;
  for (int i = 1; i <= places; ++i) {
    if (entries[static_cast<std::size_t>(i - 1)].points >= entry.points) continue;
    place = i;
    break;
  }
  if (place == 0) return std::nullopt;
  // Everyone from the place down moves one place lower; the last entry drops out.
  for (int j = places - 1; j >= place; --j)
    entries[static_cast<std::size_t>(j)] = entries[static_cast<std::size_t>(j - 1)];
  entries[static_cast<std::size_t>(place - 1)] = entry;
  return place;
}

MergedBoard merge_results(const std::optional<std::string>& on_disk, const Leaderboard& in_play,
                          std::optional<int> place_in_play, const std::vector<LeaderboardEntry>& results) {
  MergedBoard merged;
  if (!on_disk) {
    merged.board = in_play;
    merged.place = place_in_play;
    merged.damage.good = merged.board.entries.size();
  } else {
    merged.damage = read_leaderboard(*on_disk, merged.board);
    for (const LeaderboardEntry& result : results) merged.place = place_entry(merged.board, result);
  }
  merged.bytes = leaderboard_bytes(merged.board);
  return merged;
}

}  // namespace morbi
