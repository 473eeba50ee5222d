// The class board: the game's own leaderboard file, kept through the same locked, merged update
// the desktop games use, so the server and games on a shared folder can share one file.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "ranking/board.h"
#include "ranking/board_merge.h"

namespace morbi::classroom {

/// Why a board may not be kept by the server; empty when it may. The board's folder must be a
/// real folder (no symbolic link), owned by this account or root and writable by no other
/// account; the file, when there, a regular file owned by this account with no other links,
/// writable by no other account. A folder `shared` on purpose may also be written by its group,
/// or by everyone when it is sticky, and the board by its group.
std::string unsafe_board_place(const std::filesystem::path& board, bool shared = false);

struct BoardState {
  Leaderboard board;
  std::string bytes;  // as on disk (or the empty board's when there is no file)
  FileDamage damage;
};

struct PlacedResult {
  bool ok = false;
  std::optional<int> place;  // on the board as merged (none when it fell off meanwhile)
  BoardState now;
  std::string detail;  // when not ok: why the board was not written
};

class ClassBoard {
 public:
  explicit ClassBoard(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

  /// The board as the file holds it now (under the lock, as a save reads it).
  BoardState read() const;
  /// Makes the file when there is none (an empty board); a damaged one is copied aside as
  /// "<file>.bad-STAMP" and written whole. `only_ours`: the board is then made readable by this
  /// account alone (0600), so no other account can hold its lock. The detail of a failure, or "".
  std::string prepare(const std::string& stamp, bool only_ours = true) const;
  /// Merges one replayed result into the file as it is now; written and synced before this returns.
  PlacedResult place(const LeaderboardEntry& result, const std::string& stamp) const;
  /// Twenty empty places; the old board kept as "<file>.before-reset-STAMP". The detail of a failure, or "".
  std::string reset(const std::string& stamp) const;

 private:
  std::filesystem::path file_;
  // The server's own writers take turns here, so none of them waits out the file lock's time
  // and writes without it; other processes (desktop games) are kept apart by the file lock.
  mutable std::mutex writing_;
};

/// "YYYYMMDD-HHMMSS" of the local time now, for the names of copies set aside.
std::string local_stamp();

}  // namespace morbi::classroom
