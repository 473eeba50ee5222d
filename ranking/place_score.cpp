// Placing a result among the twenty: below every entry with at least as many points.
#include "ranking/leaderboard.h"

namespace morbi {

std::optional<int> place_score(Leaderboard& board, std::string_view player_name, float winnings) {
  auto& entries = board.entries;
  const int places = static_cast<int>(entries.size());
  int place = 0;
  for (int i = 1; i <= places; ++i) {
    if (entries[static_cast<std::size_t>(i - 1)].points >= winnings) continue;
    place = i;
    break;
  }
  if (place == 0) return std::nullopt;
  // Everyone from the place down moves one place lower; the last entry drops out.
  for (int j = places - 1; j >= place; --j)
    entries[static_cast<std::size_t>(j)] = entries[static_cast<std::size_t>(j - 1)];
  entries[static_cast<std::size_t>(place - 1)] = {std::string(player_name), winnings};
  return place;
}

}  // namespace morbi
