// The class's results journal: one line for every game the server replayed to its result,
// placed on the board or not, beside the board ("<board>.class-journal"). The board keeps the
// twenty best; the journal keeps the whole class: who played, each test's questions, answers,
// truths and stakes, the winnings, and where the result went. Lines are only ever appended, one
// synced write each, to a file this account alone may read; a line cut short by a kill or
// damaged by hand is skipped when the journal is read, and nothing before or after it is lost.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/player.h"
#include "platform/folder_handle.h"

namespace morbi::classroom {

/// One game as the journal keeps it.
struct JournalRow {
  std::int64_t time = 0;  // seconds since the epoch when its result was taken
  std::string session;    // the game's id
  int game = 1;           // which game of the player's run
  std::string name;       // as the screen shows it, in UTF-8 without trailing blanks
  std::string clock;      // "HH:MM:SS" the run began at
  std::vector<TestRecord> tests;
  float winnings = 0;
  std::optional<int> place;  // on the class board as it was merged; none: not placed
};

/// A reset of the board by the teacher, as the journal notes it: the games before it are
/// another lesson's.
struct JournalReset {
  std::int64_t time = 0;
};

/// The journal's line for a row, or for a reset (one line, its end included).
std::string journal_line(const JournalRow& row);
std::string journal_line(const JournalReset& reset);
/// A line read back (without its end); none when it is not one the journal writes.
std::optional<JournalRow> read_journal_row(std::string_view line);
std::optional<JournalReset> read_journal_reset(std::string_view line);

/// A question kind as the journal names it: "p1", "p2" (positions), "v1", "v2" (velocities).
std::string_view kind_code(QuestionKind kind);
/// The kind a code names; none when it names none.
std::optional<QuestionKind> kind_of_code(std::string_view code);

/// The games since the last reset, counted: in all, and each question kind's answers right
/// and wrong (by QuestionKind's order: position of sphere 1, of sphere 2, velocity of 1, of 2).
struct ClassTally {
  std::size_t games = 0;
  std::array<std::size_t, 4> right{};
  std::array<std::size_t, 4> wrong{};
};

class ResultsJournal {
 public:
  /// Kept beside `board`; without one, in memory only. `most_bytes`: the file's largest size.
  ResultsJournal(std::optional<std::filesystem::path> board, std::size_t most_bytes);
  ~ResultsJournal();
  ResultsJournal(const ResultsJournal&) = delete;
  ResultsJournal& operator=(const ResultsJournal&) = delete;

  /// Opens (or makes, 0600) the journal in the board's held folder and reads it: damaged lines
  /// are counted and skipped; a last line without its end (a kill mid-append) is cut away so
  /// the next line starts where it should. The detail of a failure, or "".
  std::string load();
  /// Whether a line of about a game's size still fits.
  bool has_room();
  /// Appends the game's line and syncs it; the reason of a failure (the journal full, the disk),
  /// or "" when it is on disk.
  std::string append(const JournalRow& row);
  std::string append(const JournalReset& reset);

  /// Every game kept, oldest first.
  std::vector<JournalRow> rows();
  /// The games since the last reset, oldest first.
  std::vector<JournalRow> rows_since_reset();
  /// The games kept, in all.
  std::size_t count();
  /// The games since the last reset, counted.
  ClassTally tally();
  /// The newest `most` games since the last reset, oldest first.
  std::vector<JournalRow> newest(std::size_t most);
  /// The lines skipped as damaged when the journal was read.
  std::size_t skipped();

  static std::filesystem::path file(const std::filesystem::path& board);

 private:
  std::string append_line_locked(const std::string& line);
  void count_locked(const JournalRow& row);

  std::optional<std::filesystem::path> board_;
  std::size_t most_bytes_;
  std::mutex mutex_;
  std::optional<platform::FolderHandle> folder_;
  int fd_ = -1;
  std::size_t size_ = 0;  // bytes, all whole lines
  std::vector<JournalRow> rows_;
  std::size_t since_reset_ = 0;  // the first row after the last reset
  std::size_t skipped_ = 0;
  ClassTally tally_;
};

}  // namespace morbi::classroom
