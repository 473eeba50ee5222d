// The class board in PostgreSQL: the schema brought up at start, places given one at a time
// under the board's lock, and everything a placing writes in one transaction.
#include "store/pg_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "ranking/board_merge.h"
#include "store/migrations.h"
#include "wire/json_text.h"

namespace morbi::store {
namespace {

// The key of the advisory lock that servers starting at the same time take in turn.
constexpr std::int64_t kMigrationLock = 0x6d6f7262'69535131;  // "morbiSQ1"
// With an epoch's number, the key of the lock that placings that may enter its board take in turn.
constexpr std::int32_t kPlacingLock = 0x6d6f7262;  // "morb"
// A name longer than any the game lets a player type is not a name.
constexpr std::size_t kLongestName = 64;
constexpr std::size_t kLongestSession = 200;

SchemaReport migrate(PgConnection& db) {
  const std::vector<Migration>& all = migrations();
  const int newest = all.empty() ? 0 : all.back().version;
  SchemaReport report;
  Transaction tx(db);
  db.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
  db.exec(
      "CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, file text NOT NULL, "
      "applied_at timestamptz NOT NULL DEFAULT clock_timestamp())");
  report.version = static_cast<int>(db.exec("SELECT coalesce(max(version), 0) FROM schema_version").integer(0, 0));
  if (report.version > newest)
    throw StoreError("the database's schema is version " + std::to_string(report.version) +
                     ", newer than this program's (version " + std::to_string(newest) +
                     "): start a newer morbilantesca-class on it, or give this one a database of its own");
  for (const Migration& migration : all) {
    if (migration.version <= report.version) continue;
    if (migration.version != report.version + 1)
      throw StoreError("the program's migrations skip from version " + std::to_string(report.version) + " to " +
                       std::to_string(migration.version));
    try {
      db.exec(migration.sql);
    } catch (const StoreError& e) {
      throw StoreError("the schema migration " + std::string(migration.file) + " failed: " + e.what(), e.sqlstate());
    }
    db.exec("INSERT INTO schema_version (version, file) VALUES ($1, $2)",
            {std::to_string(migration.version), std::string(migration.file)});
    report.version = migration.version;
    report.applied.emplace_back(migration.file);
  }
  tx.commit();
  return report;
}

// Seconds since 1970 with microseconds, as to_timestamp reads them.
std::string seconds_text(std::chrono::system_clock::time_point when) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
  const auto whole = micros / 1000000, part = micros % 1000000;
  std::string fraction = std::to_string(part < 0 ? -part : part);
  fraction.insert(0, 6 - fraction.size(), '0');
  return std::to_string(whole) + "." + fraction;
}

void check_game(const GameRecord& game) {
  if (game.session.empty() || game.session.size() > kLongestSession || game.session.find('\0') != std::string::npos)
    throw StoreError("a result's session must be 1 to " + std::to_string(kLongestSession) + " characters");
  if (game.name.size() > kLongestName) throw StoreError("a player's name of over 64 bytes is not taken");
  if (!std::isfinite(game.winnings)) throw StoreError("a result's winnings must be a number");
  if (game.game < 1 || game.game > 99) throw StoreError("a game of a run is its 1st to its 99th");
  for (const TestRecord& test : game.tests)
    if (!std::isfinite(test.stake) || !std::isfinite(test.winnings))
      throw StoreError("a test's stake and winnings must be numbers");
}

std::string news(std::string_view what, int epoch, std::optional<int> place = {}, std::int64_t journal = 0) {
  std::string text = std::string(what) + " " + std::to_string(epoch);
  if (what == "placed") text += " " + std::to_string(place.value_or(0)) + " " + std::to_string(journal);
  return text;
}

// "K1 K2 A1 A2 T1 T2 STAKE W;…" as the journal query writes each game's tests.
std::vector<TestRecord> tests_of_words(std::string_view text) {
  std::vector<TestRecord> tests;
  const auto word = [](std::string_view& rest, char end) {
    const std::size_t at = std::min(rest.find(end), rest.size());
    const std::string_view w = rest.substr(0, at);
    rest.remove_prefix(std::min(at + 1, rest.size()));
    return w;
  };
  const auto whole = [](std::string_view w) {
    int n = 0;
    std::from_chars(w.data(), w.data() + w.size(), n);
    return n;
  };
  const auto real = [](std::string_view w) {
    float n = 0;
    std::from_chars(w.data(), w.data() + w.size(), n);
    return n;
  };
  while (!text.empty()) {
    std::string_view test = word(text, ';');
    TestRecord t;
    t.kinds = {std::string(word(test, ' ')), std::string(word(test, ' '))};
    t.answers[0] = whole(word(test, ' '));
    t.answers[1] = whole(word(test, ' '));
    t.truths[0] = whole(word(test, ' '));
    t.truths[1] = whole(word(test, ' '));
    t.stake = real(word(test, ' '));
    t.winnings = real(word(test, ' '));
    tests.push_back(std::move(t));
  }
  return tests;
}

}  // namespace

std::string tests_json(const std::vector<TestRecord>& tests) {
  std::string json = "[";
  for (const TestRecord& test : tests) {
    if (json.size() > 1) json += ",";
    json += "{\"kinds\":[" + classroom::json_string(test.kinds[0]) + "," + classroom::json_string(test.kinds[1]) +
            "],\"answers\":[" + std::to_string(test.answers[0]) + "," + std::to_string(test.answers[1]) +
            "],\"truths\":[" + std::to_string(test.truths[0]) + "," + std::to_string(test.truths[1]) +
            "],\"stake\":" + real_text(test.stake) + ",\"winnings\":" + real_text(test.winnings) + "}";
  }
  return json + "]";
}

PgStore::PgStore(const std::string& conninfo, const Waits& waits, Schema schema)
    : db_(conninfo, waits), schema_(schema == Schema::BringUp ? migrate(db_) : SchemaReport{}) {}

PlaceOutcome PgStore::place(const GameRecord& game) {
  check_game(game);
  PlaceOutcome outcome;
  Transaction tx(db_);
  // Shared: placings go on side by side, a reset (which locks the row for itself) waits for
  // them and they for it, so no placing straddles two epochs.
  outcome.epoch = static_cast<int>(db_.exec("SELECT epoch FROM board_state FOR SHARE").integer(0, 0));
  step(PlaceStep::Locked);
  const PgRows marked = db_.exec(
      "INSERT INTO placed_sessions (session) VALUES ($1) ON CONFLICT DO NOTHING RETURNING session", {game.session});
  if (marked.count() == 0) {
    // Placed before (perhaps by a try whose answer was lost): say where, write nothing.
    const PgRows earlier = db_.exec("SELECT epoch, place, id FROM results_journal WHERE session = $1", {game.session});
    outcome.placing = Placing::SessionTaken;
    if (earlier.count() == 1) {
      outcome.epoch = static_cast<int>(earlier.integer(0, 0));
      if (!earlier.is_null(0, 1)) outcome.place = static_cast<int>(earlier.integer(0, 1));
      outcome.journal_id = earlier.integer(0, 2);
    }
    return outcome;
  }
  step(PlaceStep::SessionMarked);
  const std::string epoch = std::to_string(outcome.epoch), points = real_text(game.winnings);
  // The entries at least as good as this result stay above it; the board has room below
  // them when there are fewer than twenty (entries below the twentieth are never counted:
  // they have fewer points than it).
  auto count_ahead = [&] {
    return db_
        .exec("SELECT count(*) FROM (SELECT 1 FROM board_entries WHERE epoch = $1 AND points >= $2 LIMIT 20) AS ahead",
              {epoch, points})
        .integer(0, 0);
  };
  std::int64_t ahead = game.may_enter ? count_ahead() : static_cast<std::int64_t>(kLeaderboardPlaces);
  if (ahead < static_cast<std::int64_t>(kLeaderboardPlaces)) {
    // It may enter: places are given one at a time, each counted after the one before
    // committed. A result with twenty at least as good ahead of it never enters, whatever
    // the others placing now do (an epoch's records only grow), so most go by without waiting.
    db_.exec("SELECT pg_advisory_xact_lock($1, $2)", {std::to_string(kPlacingLock), epoch});
    ahead = count_ahead();
  }
  step(PlaceStep::Counted);
  const std::string name = bytea_text(game.name), when = seconds_text(game.played_at);
  Param entry;
  if (ahead < static_cast<std::int64_t>(kLeaderboardPlaces)) {
    outcome.placing = Placing::OnTheBoard;
    outcome.place = static_cast<int>(ahead) + 1;
    entry = std::string(db_.exec("INSERT INTO board_entries (epoch, name, points, placed_at, session) "
                                 "VALUES ($1, $2, $3, to_timestamp($4), $5) RETURNING id",
                                 {epoch, name, points, when, game.session})
                            .text(0, 0));
    step(PlaceStep::Entered);
  }
  outcome.journal_id =
      db_.exec(
             "INSERT INTO results_journal (session, played_at, name, clock, tests, winnings, epoch, place, entry, "
             "game) "
             "VALUES ($1, to_timestamp($2), $3, $4, $5, $6, $7, $8, $9, $10) RETURNING id",
             {game.session, when, name, std::to_string(game.clock), tests_json(game.tests), points, epoch,
              outcome.place ? Param(std::to_string(*outcome.place)) : Param(), entry, std::to_string(game.game)})
          .integer(0, 0);
  step(PlaceStep::Journaled);
  // Told to the listeners when the transaction commits, and only then.
  db_.exec("SELECT pg_notify($1, $2)",
           {std::string(kBoardChannel), news("placed", outcome.epoch, outcome.place, outcome.journal_id)});
  step(PlaceStep::Notified);
  tx.commit();
  step(PlaceStep::Committed);
  return outcome;
}

Leaderboard PgStore::board() {
  const PgRows rows = db_.exec(
      "SELECT name, points FROM board_entries WHERE epoch = (SELECT epoch FROM board_state) "
      "ORDER BY points DESC, id LIMIT 20");
  Leaderboard board;
  reset_entries(board);
  for (int i = 0; i < rows.count() && i < static_cast<int>(kLeaderboardPlaces); ++i)
    board.entries[static_cast<std::size_t>(i)] = {bytes_of_bytea(rows.text(i, 0)), rows.real(i, 1)};
  return board;
}

int PgStore::epoch() { return static_cast<int>(db_.exec("SELECT epoch FROM board_state").integer(0, 0)); }

int PgStore::new_epoch(std::string_view how, std::optional<std::string_view> source, const Leaderboard& records,
                       bool* already) {
  Transaction tx(db_);
  // Placings hold the board's row shared one after another; a table lock queues the later
  // ones behind the reset, so a steady stream of them cannot keep it waiting for ever.
  db_.exec("LOCK TABLE board_state IN EXCLUSIVE MODE");
  const std::string now_on = std::string(db_.exec("SELECT epoch FROM board_state FOR UPDATE").text(0, 0));
  if (already) {
    // An import of the records the board on now was imported with changes nothing: the results
    // placed on it since stay.
    *already =
        std::string(db_.exec("SELECT how FROM board_epochs WHERE epoch = $1", {now_on}).text(0, 0)) == how &&
        db_.exec("SELECT count(*) FROM board_entries WHERE epoch = $1 AND session IS NULL", {now_on}).integer(0, 0) ==
            static_cast<std::int64_t>(records.entries.size());
    for (std::size_t i = 0; *already && i < records.entries.size(); ++i)
      *already = db_.exec(
                        "SELECT 1 FROM (SELECT name, points, row_number() OVER (ORDER BY id) AS n FROM board_entries "
                        "WHERE epoch = $1 AND session IS NULL) r WHERE n = $2 AND name = $3 AND points = $4",
                        {now_on, std::to_string(i + 1), bytea_text(records.entries[i].name),
                         real_text(records.entries[i].points)})
                     .count() == 1;
    if (*already) return std::stoi(now_on);  // the transaction rolls back: nothing was written
  }
  const std::string epoch = std::string(db_.exec("SELECT max(epoch) + 1 FROM board_epochs").text(0, 0));
  db_.exec("INSERT INTO board_epochs (epoch, how, source) VALUES ($1, $2, $3)",
           {epoch, std::string(how), source ? Param(std::string(*source)) : Param()});
  // In file order: the ids keep equal points in the order the file has them.
  for (const LeaderboardEntry& record : records.entries)
    db_.exec("INSERT INTO board_entries (epoch, name, points) VALUES ($1, $2, $3)",
             {epoch, bytea_text(record.name), real_text(record.points)});
  db_.exec("UPDATE board_state SET epoch = $1", {epoch});
  db_.exec("SELECT pg_notify($1, $2)", {std::string(kBoardChannel), news("reset", std::stoi(epoch))});
  tx.commit();
  return std::stoi(epoch);
}

int PgStore::reset() {
  Leaderboard empty;
  reset_entries(empty);
  return new_epoch("reset", std::nullopt, empty);
}

std::string PgStore::export_board() { return leaderboard_bytes(board()); }

int PgStore::import_board(std::string_view bytes, std::string_view source, bool* already) {
  Leaderboard records;
  const FileDamage damage = read_leaderboard(bytes, records);
  const std::string refused = "the board file " + std::string(source) + " is not imported: ";
  if (damage.damaged()) throw StoreError(refused + describe(damage));
  for (std::size_t i = 0; i < records.entries.size(); ++i) {
    const LeaderboardEntry& record = records.entries[i];
    if (!std::isfinite(record.points))
      throw StoreError(refused + "place " + std::to_string(i + 1) + " has no number of points");
    if (record.name.size() > kLongestName)
      throw StoreError(refused + "the name at place " + std::to_string(i + 1) + " is over 64 bytes");
    if (i > 0 && record.points > records.entries[i - 1].points)
      throw StoreError(refused + "place " + std::to_string(i + 1) + " has more points than place " + std::to_string(i) +
                       ", so its records are not in the board's order");
  }
  bool same = false;
  const int epoch = new_epoch("import", source, records, &same);
  if (already) *already = same;
  return epoch;
}

std::vector<JournalRow> PgStore::journal(std::int64_t after_id, int limit, std::optional<int> epoch) {
  const PgRows rows = db_.exec(
      "SELECT id, session, to_char(played_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"'), name, clock, "
      "tests::text, winnings, epoch, place, game, floor(extract(epoch FROM played_at))::bigint, "
      // Each test as its words: the two kinds, the two answers, the two truths, the stake, the winnings.
      "(SELECT string_agg(concat_ws(' ', t->'kinds'->>0, t->'kinds'->>1, t->'answers'->>0, t->'answers'->>1, "
      "t->'truths'->>0, t->'truths'->>1, t->>'stake', t->>'winnings'), ';' ORDER BY n) "
      "FROM jsonb_array_elements(tests) WITH ORDINALITY AS e(t, n)) "
      "FROM results_journal WHERE id > $1 AND ($3::integer IS NULL OR epoch = $3) ORDER BY id LIMIT $2",
      {std::to_string(after_id), std::to_string(limit), epoch ? Param(std::to_string(*epoch)) : Param()});
  std::vector<JournalRow> journal;
  for (int i = 0; i < rows.count(); ++i) {
    JournalRow row;
    row.id = rows.integer(i, 0);
    row.session = rows.text(i, 1);
    row.played_at = rows.text(i, 2);
    row.name = bytes_of_bytea(rows.text(i, 3));
    row.clock = static_cast<std::uint64_t>(rows.integer(i, 4));
    row.tests = rows.text(i, 5);
    row.winnings = rows.real(i, 6);
    row.epoch = static_cast<int>(rows.integer(i, 7));
    if (!rows.is_null(i, 8)) row.place = static_cast<int>(rows.integer(i, 8));
    row.game = static_cast<int>(rows.integer(i, 9));
    row.played_second = rows.integer(i, 10);
    if (!rows.is_null(i, 11)) row.test_list = tests_of_words(rows.text(i, 11));
    journal.push_back(std::move(row));
  }
  return journal;
}

}  // namespace morbi::store
