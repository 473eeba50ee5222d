// What the class server keeps, and where: the board, the games placed on it and the results
// journal. The files beside the board serve one server (the board file the game itself keeps,
// its journal and its record of placed games); a PostgreSQL database serves many servers that
// share one board, each placing in one transaction and hearing the others' news.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "class/class_board.h"
#include "class/results_journal.h"

namespace morbi::classroom {

/// The keeping cannot answer now (the database is unreachable): nothing was written.
class KeepingUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What became of a replayed game handed to the keeping.
struct Placing {
  enum class Outcome : std::uint8_t {
    OnTheBoard,    // journaled, and on the board at `place`
    OffTheBoard,   // journaled, below the twentieth (or a loss)
    AlreadyTaken,  // its game was placed before (by this server or another): nothing written
    NotWritten,    // nothing written: `failure` says why; the same result may be sent again
  };
  Outcome outcome = Outcome::NotWritten;
  std::optional<int> place;
  BoardState now;           // the board after it
  std::string failure;      // NotWritten: why
  std::string unjournaled;  // taken, but the journal could not note it: why
};

/// A reset: `failure` when the board was not reset, `unjournaled` when the journal missed it.
struct ResetDone {
  std::string failure;
  std::string unjournaled;
};

/// News the keeping heard of, from whichever server placed or reset.
struct KeptNews {
  enum class What : std::uint8_t { Placed, Reset, Heard } what = What::Heard;  // Heard: listening again
  JournalRow row;                                                              // Placed: the game
};

class BoardKeeping {
 public:
  virtual ~BoardKeeping() = default;
  /// Makes ready what earlier runs left; the detail of a failure, or "".
  virtual std::string open() = 0;
  /// No more news is told; the connections close.
  virtual void close() {}

  /// The board now. Throws KeepingUnavailable.
  virtual BoardState board() = 0;
  /// Whether one more game's row fits in the journal.
  virtual bool has_room() = 0;
  /// Takes one replayed game: its row journaled (its place filled in) and, when `result` may
  /// enter, the result on the board.
  virtual Placing place(const LeaderboardEntry& result, JournalRow& row) = 0;
  /// Twenty empty places; the journal notes the reset at `now`.
  virtual ResetDone reset(std::int64_t now) = 0;

  /// The journal: every game kept, oldest first; those since the last reset; how many in all;
  /// the games since the last reset counted; the newest `most` of them. Throw KeepingUnavailable.
  virtual std::vector<JournalRow> rows() = 0;
  virtual std::vector<JournalRow> rows_since_reset() = 0;
  virtual std::size_t count() = 0;
  virtual ClassTally tally() = 0;
  virtual std::vector<JournalRow> newest(std::size_t most) = 0;

  /// Whether placings and resets come back as news (from every server, this one's included),
  /// told to `listener` on a thread of the keeping's own, from listen() on; otherwise the
  /// server tells its own.
  virtual bool tells_news() const { return false; }
  virtual void listen(std::function<void(const KeptNews&)> listener) { (void)listener; }

  /// A board file taken in as the board from now on (a new epoch, the old kept); the reason
  /// it was not, or "".
  virtual std::string import_board(std::string_view bytes, std::string_view source) {
    (void)bytes;
    (void)source;
    return "only a class kept in a database imports a board file; the files' board is the file itself";
  }
};

/// The board file the game keeps, with the journal beside it ("<board>.class-journal").
/// `only_ours`: the board is made readable by this account alone.
std::unique_ptr<BoardKeeping> file_keeping(const std::filesystem::path& board, std::size_t max_journal, bool only_ours);
/// What libpq connects with for `--store ARGUMENT` (a URI or key=value words without a
/// password, or a private file of this account's holding one); `error` says why not.
struct StoreArgument {
  std::string conninfo;
  std::string error;
};
StoreArgument store_argument(std::string_view argument);

/// The class in a PostgreSQL database (a libpq connection string): connects, brings its schema
/// up to date and listens for news at open(). Throws std::runtime_error when the server was
/// built without PostgreSQL.
std::unique_ptr<BoardKeeping> database_keeping(const std::string& conninfo);

}  // namespace morbi::classroom
