// The leaderboard and the podium's sprites: what the ranking keeps between games.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/images.h"

namespace morbi {

struct LeaderboardEntry {
  std::string name;  // CP437
  float points = 0;
};

/// The places of the leaderboard, and the records of its file.
inline constexpr std::size_t kBoardPlaces = 20;

struct Leaderboard {
  std::array<LeaderboardEntry, kBoardPlaces> entries{};
};

struct PodiumSprites {
  std::array<SpriteImage, 6> banners;  // BAN1–BAN6, 80 words each
  std::array<SpriteImage, 3> figures;  // OMPOD1–OMPOD3, 425 words each
  ScreenImage picture;                 // PODIO
};

/// What may enter the board: a final result of 0 or more (a loss gets no place). Whether it
/// finds a place is place_entry's to say.
inline bool may_enter_board(float points) { return points >= 0; }

/// The leaderboard's file.
inline constexpr std::string_view kLeaderboardFile = "graduor";

/// The board in memory and the file it lives in.
struct Ranking {
  std::string board_file{kLeaderboardFile};
  Leaderboard board;
  std::optional<int> place;  // the player's place: from place_score, then as the save found it on disk
  PodiumSprites podium;
  bool board_writable = true;  // false when the file could not be read, or not copied aside when damaged
  std::vector<LeaderboardEntry> unsaved_results;  // placed this run, not yet on disk, in order
  std::string file_warning;             // why the last save or reset failed, in the game's words; "" when it did not
  bool told_in_place = false;           // the log has said once that the file is rewritten in place
  std::vector<std::string> kept_files;  // files of results an earlier game could not save, now among the unsaved
};

}  // namespace morbi
