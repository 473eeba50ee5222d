// The leaderboard (its twenty records) and what the game keeps of it between games: its file
// and how that stands, the player's place and the podium's sprites.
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
inline constexpr std::size_t kLeaderboardPlaces = 20;

/// The leaderboard: its twenty records, best first.
struct Leaderboard {
  std::array<LeaderboardEntry, kLeaderboardPlaces> entries{};
};

struct PodiumSprites {
  std::array<SpriteImage, 6> banners;  // BAN1–BAN6, 80 words each
  std::array<SpriteImage, 3> figures;  // OMPOD1–OMPOD3, 425 words each
  ScreenImage picture;                 // PODIO
};

/// What may enter the leaderboard: a final result of 0 or more (a loss gets no place). Whether
/// it finds a place is place_entry's to say.
inline bool may_enter_leaderboard(float points) { return points >= 0; }

/// The leaderboard's file.
inline constexpr std::string_view kLeaderboardFile = "graduor";

/// The leaderboard as this game holds it: its records in memory, the file they live in and how
/// that file stands, the player's place and the podium.
struct LeaderboardState {
  std::string file{kLeaderboardFile};
  Leaderboard records;
  std::optional<int> place;  // the player's place: from place_score, then as the save found it on disk
  PodiumSprites podium;
  bool file_writable = true;  // false when the file could not be read, or not copied aside when damaged
  std::vector<LeaderboardEntry> unsaved_results;  // placed this run, not yet on disk, in order
  std::string file_warning;             // why the last save or reset failed, in the game's words; "" when it did not
  bool told_in_place = false;           // the log has said once that the file is rewritten in place
  std::vector<std::string> kept_files;  // files of results an earlier game could not save, now among the unsaved
};

}  // namespace morbi
