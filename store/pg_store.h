// The class board, its placed sessions and its results journal in PostgreSQL: many servers
// share one board, and any of them may die without losing a result.
//
// The board of an epoch is the twenty first of its records by points, high to low, equal
// points in the order the records arrived: the order the board file's own merge gives, so the
// board exported from here is, byte for byte, the file a single server would have written.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ranking/board.h"
#include "store/pg_connection.h"

namespace morbi::store {

/// What the replay found in one test of a game.
struct TestRecord {
  std::array<std::string, 2> kinds;  // the two questions' kinds, as the journal names them
  std::array<int, 2> answers{};      // the player's answer codes
  std::array<int, 2> truths{};       // the truth codes of the hidden run
  float stake = 0;                   // lire
  float winnings = 0;                // after the test
};

/// A replayed game whose result is to be placed.
struct GameRecord {
  std::string session;  // the session it was played in: placed at most once
  std::string name;     // CP437, as the game keeps it
  std::uint64_t clock = 0;
  int game = 1;  // which game of the player's run
  std::vector<TestRecord> tests;
  float winnings = 0;     // the result: what enters the board
  bool may_enter = true;  // false: journaled only, never on the board (a loss)
  std::chrono::system_clock::time_point played_at = std::chrono::system_clock::now();
};

enum class Placing {
  OnTheBoard,    // taken, and on the board at `place`
  OffTheBoard,   // taken (journaled, its session marked) but below the twentieth
  SessionTaken,  // its session was placed before: nothing written; `place` is the earlier one's
};

struct PlaceOutcome {
  Placing placing = Placing::OffTheBoard;
  int epoch = 0;
  std::optional<int> place;
  std::int64_t journal_id = 0;
};

/// One row of the results journal.
struct JournalRow {
  std::int64_t id = 0;
  std::string session;
  std::string played_at;           // as PostgreSQL writes a timestamptz in UTC
  std::int64_t played_second = 0;  // the same, in whole seconds since 1970
  std::string name;
  std::uint64_t clock = 0;
  int game = 1;
  std::string tests;                  // the JSON array as stored
  std::vector<TestRecord> test_list;  // the same, read back
  float winnings = 0;
  int epoch = 0;
  std::optional<int> place;
};

/// What the schema migration did at start.
struct SchemaReport {
  int version = 0;                   // the schema's version now
  std::vector<std::string> applied;  // the files applied at this start, in order; none when up to date
};

/// The steps of a placing, for tests that stop the database between two of them.
enum class PlaceStep { Locked, SessionMarked, Counted, Entered, Journaled, Notified, Committed };

/// The channel a placed result and a reset are told on: "placed EPOCH PLACE JOURNAL_ID" (PLACE
/// 0 when off the board) or "reset EPOCH".
inline constexpr std::string_view kBoardChannel = "morbi_board";

class PgStore {
 public:
  /// Whether a new connection brings the schema up, or takes it as one made earlier in this
  /// process left it (a server's further connections).
  enum class Schema : std::uint8_t { BringUp, AlreadyUp };
  /// Connects and brings the schema up to this program's version (in one transaction, under a
  /// lock that other servers starting at the same time wait for). Throws StoreError when the
  /// database cannot be reached or its schema is newer than this program.
  explicit PgStore(const std::string& conninfo, const Waits& waits = {}, Schema schema = Schema::BringUp);

  const SchemaReport& schema() const { return schema_; }

  /// Takes a replayed game: marks its session placed, journals it, and enters it on the board
  /// when it beats the twentieth, in one transaction; tells the board's channel at commit.
  /// Throws StoreError for bad input (nothing written) or when the database fails (the
  /// transaction rolls back: a retry with the same session is safe, since a placing that did
  /// commit answers SessionTaken with its place).
  PlaceOutcome place(const GameRecord& game);

  /// The current epoch's twenty places, in the board's order.
  Leaderboard board();
  int epoch();
  /// A new epoch of twenty empty places; the old epoch's rows are kept. Returns its number.
  int reset();
  /// The board in the game's own board-file bytes.
  std::string export_board();
  /// An existing board file as a new epoch, its records in file order. A damaged file, or one
  /// whose records are not in the board's order, is refused (StoreError saying why) and
  /// nothing changes. Returns the new epoch's number.
  /// When the board on now is already an import of these very records (a server started again
  /// with the same file, or one of several servers started with it), nothing changes, the
  /// current epoch is returned and `already` is set.
  int import_board(std::string_view bytes, std::string_view source, bool* already = nullptr);

  /// Journal rows after `after_id`, oldest first, at most `limit`; only those of `epoch` when
  /// one is named.
  std::vector<JournalRow> journal(std::int64_t after_id = 0, int limit = 1000, std::optional<int> epoch = {});

  /// Tests only: called after each step of a placing.
  std::function<void(PlaceStep)> after_step;
  PgConnection& connection() { return db_; }

 private:
  int new_epoch(std::string_view how, std::optional<std::string_view> source, const Leaderboard& records,
                bool* already = nullptr);
  void step(PlaceStep s) {
    if (after_step) after_step(s);
  }

  PgConnection db_;
  SchemaReport schema_;
};

/// The JSON array the journal keeps for a game's tests.
std::string tests_json(const std::vector<TestRecord>& tests);

}  // namespace morbi::store
