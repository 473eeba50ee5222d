// The leaderboard file's text and the merge of a save, as pure functions of bytes and boards:
// what a save writes does not depend on where the file lives or how it is locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ranking/board.h"

namespace morbi {

/// What was wrong with a file, for the one line that reports it.
struct FileDamage {
  std::size_t good = 0;        // records kept
  std::size_t bad = 0;         // lines that are not records
  int first_bad_line = 0;      // 1-based
  std::string first_bad_text;  // that line as it stands, cut when long
  bool too_many = false;       // records after the twentieth
  bool damaged() const { return good != kLeaderboardPlaces || bad != 0 || too_many; }
};

/// The records in file order (a UTF-8 byte-order mark skipped; CR LF, LF or CR alone end a
/// line); blank lines are skipped, bad lines noted and left out, the places after the last
/// record empty.
FileDamage read_leaderboard(std::string_view bytes, Leaderboard& leaderboard);
/// The damage in words, for the log.
std::string describe(const FileDamage& damage);

/// The file as a save writes it: twenty records of a quoted name, a comma, the points, CR LF.
std::string leaderboard_bytes(const Leaderboard& leaderboard);
/// Twenty records of seven blanks and 0 points.
std::string reset_bytes();
void reset_entries(Leaderboard& leaderboard);
/// Results as records of the file, one a line, for results kept aside until a later save.
std::string results_bytes(const std::vector<LeaderboardEntry>& results);
/// Whole points as plain digits; other values in the shortest decimal form that reads back as
/// the same float, without a zero before the point (".5", "-.25"), as the game prints numbers.
std::string points_text(float points);

/// Places an entry below every entry with at least as many points; the place 1 to 20, or none.
std::optional<int> place_entry(Leaderboard& leaderboard, const LeaderboardEntry& entry);

struct MergedBoard {
  Leaderboard board;
  std::optional<int> place;  // of the last result
  FileDamage damage;         // of the file merged into
  std::string bytes;         // the file to write
};

/// A save: the board as it is on disk now, with this run's unsaved results placed into it in
/// the order they were earned. Without a file, the board in play is written as it stands (it
/// holds the results already, the last one at `place_in_play`).
MergedBoard merge_results(const std::optional<std::string>& on_disk, const Leaderboard& in_play,
                          std::optional<int> place_in_play, const std::vector<LeaderboardEntry>& results);

}  // namespace morbi
