// A class game's result as the game itself would give it: the key record replayed on the script
// host from the session's clock, in this process, until the program saves a placed result.
// Nothing the player's device says about names or winnings is taken: only its keys.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "ranking/board.h"

namespace morbi::classroom {

/// How far a replay may run before it is given up: a whole game takes a few hundred waits for
/// input and some minutes of game time.
struct ReplayBounds {
  int max_input_waits = 2000;
  double max_game_seconds = 3600;
  std::chrono::milliseconds max_wall{2000};
};

/// The pictures the program loads, read once: every replay finds them in memory.
class PictureShelf {
 public:
  /// Reads every picture the game loads from the first of `folders` holding it; throws
  /// std::runtime_error naming a picture found nowhere.
  explicit PictureShelf(const std::vector<std::filesystem::path>& folders);
  FileRead read(std::string_view name) const;

 private:
  std::map<std::string, FileRead, std::less<>> pictures_;
};

enum class ReplayOutcome : std::uint8_t {
  Placed,     // the program placed a result and went to save it
  NotPlaced,  // the keys ran out, or the game ended, before any result was placed
  BadKeys,    // the record is not a key script
  TooLong,    // more waits, game time or computing time than any real game takes
};

struct ReplayVerdict {
  ReplayOutcome outcome = ReplayOutcome::NotPlaced;
  LeaderboardEntry result;  // when placed: the name (CP437) and the winnings the game gave
  int input_waits = 0;
  // The game's clock when the replay stopped (at the save of a placed result): the least time a
  // player takes to play these keys, for every pause, tone and animation runs on it.
  double game_seconds = 0;
  std::string detail;  // why not placed, in a line for the player's device
};

/// Whether a replay paints the graphics screen's pixels. Nobody sees the server's replays, so
/// they paint none; the game plays the same either way.
enum class ReplayPixels : std::uint8_t { Skipped, Painted };

/// Plays `keys` (the key-script form) from the start-up at `clock` ("HH:MM:SS") against the
/// board `board_bytes` (the class board as it is), and stops at the first save of a placed result.
ReplayVerdict replay_record(const PictureShelf& pictures, const std::string& clock, const std::string& keys,
                            const std::string& board_bytes, const ReplayBounds& bounds = {},
                            ReplayPixels pixels = ReplayPixels::Skipped);

}  // namespace morbi::classroom
