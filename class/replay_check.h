// A class game's result as the game itself would give it: the key record replayed on the script
// host from the session's clock, in this process, until the game asked for has come to its
// result. Nothing the player's device says about names, answers or winnings is taken: only
// its keys.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "game/player.h"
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
  Finished,   // the game asked for came to its result (placed on the replay's board or not)
  NotPlaced,  // the keys ran out, or the program ended, before that game's result
  BadKeys,    // the record is not a key script
  TooLong,    // more waits, game time or computing time than any real game takes
};

struct ReplayVerdict {
  ReplayOutcome outcome = ReplayOutcome::NotPlaced;
  LeaderboardEntry result;        // when finished: the name (CP437) and the winnings the game gave
  std::vector<TestRecord> tests;  // when finished: its four tests as their verdicts settled them
  int input_waits = 0;
  // The game's clock when the replay stopped (at the closing menu after the game's result): the
  // least time a player takes to play these keys, for every pause, tone and animation runs on it.
  double game_seconds = 0;
  // Of that, the game's own: from the closing menu of the game before it (or the start).
  double own_seconds = 0;
  std::string detail;  // why not placed, in a line for the player's device
};

/// Whether a replay paints the graphics screen's pixels. Nobody sees the server's replays, so
/// they paint none; the game plays the same either way.
enum class ReplayPixels : std::uint8_t { Skipped, Painted };

/// Plays `keys` (the key-script form) from the start-up at `clock` ("HH:MM:SS") against the
/// board `board_bytes` (the board the player's game began on; its saves change only the
/// replay's copy), and stops at the closing menu after the result of game number `game` of the
/// run (1 for the first; play again and another player each begin the next).
ReplayVerdict replay_record(const PictureShelf& pictures, const std::string& clock, const std::string& keys,
                            const std::string& board_bytes, const ReplayBounds& bounds = {},
                            ReplayPixels pixels = ReplayPixels::Skipped, int game = 1);

}  // namespace morbi::classroom
