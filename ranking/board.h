// The leaderboard and the podium's sprites: what the ranking keeps between games.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/images.h"

namespace morbi {

struct LeaderboardEntry {
  std::string name;  // CP437
  float points = 0;
};

struct Leaderboard {
  std::array<LeaderboardEntry, 20> entries{};
};

struct PodiumSprites {
  std::array<SpriteImage, 6> banners;  // BAN1–BAN6, 80 words each
  std::array<SpriteImage, 3> figures;  // OMPOD1–OMPOD3, 425 words each
};

/// The leaderboard's file.
inline constexpr std::string_view kLeaderboardFile = "graduor";

/// The board in memory and the file it lives in.
struct Ranking {
  std::string board_file{kLeaderboardFile};
  Leaderboard board;
  PodiumSprites podium;
  bool board_writable = true;  // false when the file could not be read and must not be overwritten
};

}  // namespace morbi
