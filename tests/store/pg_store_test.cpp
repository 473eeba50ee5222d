// The class board in PostgreSQL: its schema, its order (the game's own placing is the
// model), its epochs, imports and exports in the board file's bytes, its journal, a session
// placed once, and news of every placing heard by another connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "store/board_news.h"
#include "store/migrations.h"
#include "tests/store/store_fixture.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;
using store::Placing;

// The migration files of the source tree, by name: what the program must have built in.
std::vector<std::string> migration_files() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(MORBI_SOURCE_DIR) / "store" / "migrations"))
    if (entry.path().extension() == ".sql") names.push_back(entry.path().filename().string());
  // A directory is walked in no set order, so the names are sorted here; the tests match them one
  // by one against the order in which the store applied them.
  std::sort(names.begin(), names.end());
  return names;
}

// The query must give at least one row with a whole number in its first column, as count(*) does
// even when nothing matches.
std::int64_t count(store::PgStore& s, const std::string& sql) { return s.connection().exec(sql).integer(0, 0); }

// The first store finds an empty database and builds the schema, the second finds it built. The
// version is compared with the number of files because the rows are numbered from 1 without gaps,
// so file i in the sorted list has version i + 1.
TEST_F(StoreTest, TheSchemaIsBroughtUpOnceInTheOrderOfItsFiles) {
  const std::vector<std::string> files = migration_files();
  ASSERT_FALSE(files.empty());
  store::PgStore first(conninfo_);
  EXPECT_EQ(first.schema().applied, files);
  EXPECT_EQ(first.schema().version, static_cast<int>(files.size()));
  const store::PgRows rows = first.connection().exec("SELECT version, file FROM schema_version ORDER BY version");
  ASSERT_EQ(rows.count(), static_cast<int>(files.size()));
  for (int i = 0; i < rows.count(); ++i) {
    EXPECT_EQ(rows.integer(i, 0), i + 1);
    EXPECT_EQ(rows.text(i, 1), files[static_cast<std::size_t>(i)]);
  }
  store::PgStore second(conninfo_);
  EXPECT_TRUE(second.schema().applied.empty()) << "a second start applies nothing";
  EXPECT_EQ(second.schema().version, static_cast<int>(files.size()));
  EXPECT_EQ(count(second, "SELECT count(*) FROM schema_version"), static_cast<int>(files.size()));
}

// Each server adds the number of migrations it applied itself, so the sum equals the number of
// files if one server did the work or several shared it, and is larger if a file ran twice.
TEST_F(StoreTest, ServersStartingTogetherOnAnEmptyDatabaseApplyEachMigrationOnce) {
  std::atomic<int> failures{0}, applied{0};
  std::vector<std::thread> servers;
  for (int i = 0; i < 4; ++i)
    servers.emplace_back([&] {
      // The error has to be caught inside the thread: an exception that leaves a thread's function
      // ends the whole test process.
      try {
        store::PgStore s(conninfo_);
        applied += static_cast<int>(s.schema().applied.size());
      } catch (const store::StoreError& e) {
        ADD_FAILURE() << e.what();
        ++failures;
      }
    });
  for (std::thread& t : servers) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(applied, static_cast<int>(migration_files().size()));
}

TEST_F(StoreTest, ADatabaseNewerThanTheProgramIsRefusedWithItsVersion) {
  { store::PgStore s(conninfo_); }
  {
    // A bare connection does not bring up the schema, so it can alter the version table behind the
    // store's back. The store above is closed by then and has already made that table.
    store::PgConnection db(conninfo_);
    db.exec("INSERT INTO schema_version (version, file) VALUES (9999, '9999_from_the_future.sql')");
  }
  try {
    store::PgStore s(conninfo_);
    FAIL() << "a schema newer than the program was taken";
  } catch (const store::StoreError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("9999"), std::string::npos) << what;
    EXPECT_NE(what.find("newer than this program"), std::string::npos) << what;
  }
}

TEST_F(StoreTest, AMigrationThatFailsLeavesTheDatabaseAsItWas) {
  {
    // A table of another program's in the way of the first migration.
    store::PgConnection db(conninfo_);
    // The name is one the migrations need, the column is not, so the first file fails and the
    // error must name that file.
    db.exec("CREATE TABLE board_epochs (theirs integer)");
  }
  try {
    store::PgStore s(conninfo_);
    FAIL() << "a migration that cannot run was taken";
  } catch (const store::StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(migration_files().front()), std::string::npos) << e.what();
  }
  store::PgConnection db(conninfo_);
  // to_regclass gives NULL for a table that does not exist instead of failing, so one query can
  // ask about both; "t" is PostgreSQL's text for true. One table is the store's own record of
  // versions, the other comes from the migrations, and neither may be left behind.
  EXPECT_EQ(
      db.exec("SELECT to_regclass('schema_version') IS NULL AND to_regclass('placed_sessions') IS NULL").text(0, 0),
      "t")
      << "half a schema was left";
  // This also shows that the other program's table survived, since counting the rows of a missing
  // table would throw.
  EXPECT_EQ(db.exec("SELECT count(*) FROM board_epochs").integer(0, 0), 0);
}

TEST_F(StoreTest, AnUnreachableDatabaseIsToldNotWaitedForEver) {
  const auto start = std::chrono::steady_clock::now();
  store::Waits waits;
  waits.connect = std::chrono::seconds(2);
  // A host that begins with a slash is a folder of Unix sockets to the PostgreSQL client library,
  // so the test needs no network. The limit of five seconds below leaves room above the two
  // allowed for connecting.
  EXPECT_THROW(store::PgStore("host=/nonexistent-folder dbname=class", waits), store::StoreError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Seconds of waiting given up on: the slow lane.
class StoreSlow : public StoreTest {};

TEST_F(StoreSlow, EveryWaitOnTheDatabaseIsCappedWhateverTheConnectionStringSays) {
  store::Waits waits;
  // The lock cap must stay below the statement cap. A placing blocked on the row then gives up
  // after 200 ms with 55P03, lock not available; with the two the other way round the statement
  // cap would strike first and the code would be 57014, query cancelled.
  waits.statement = std::chrono::milliseconds(600);
  waits.lock = std::chrono::milliseconds(200);
  { store::PgStore s(conninfo_); }
  // A teacher's tool holding the board's row: a placing waits for it no longer than its cap.
  store::PgConnection holder(conninfo_);
  // The transaction stays open through all the cases, because a row lock taken with FOR UPDATE
  // lasts until its transaction ends.
  holder.exec("BEGIN");
  holder.exec("SELECT epoch FROM board_state FOR UPDATE");
  const struct {
    const char* what;
    std::string conninfo;
    std::function<void(store::PgStore&)> wait;
    const char* sqlstate;
  } cases[] = {
      {"a statement", conninfo_, [](store::PgStore& s) { s.connection().exec("SELECT pg_sleep(5)"); }, "57014"},
      {"a lock", conninfo_, [](store::PgStore& s) { s.place(game("w", "ADA", 10)); }, "55P03"},
      {"a statement, the string asking for none", conninfo_ + " options='-c statement_timeout=0'",
       [](store::PgStore& s) { s.connection().exec("SELECT pg_sleep(5)"); }, "57014"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store::PgStore s(c.conninfo, waits);
    // The clock starts once the store is connected, so only the wait itself is measured. The limit
    // of 3 s lies well above the caps and below the 5 s sleep, so a sleep that ran to its end
    // would be noticed.
    const auto start = std::chrono::steady_clock::now();
    try {
      c.wait(s);
      ADD_FAILURE() << "waited to the end";
    } catch (const store::StoreError& e) {
      EXPECT_EQ(e.sqlstate(), c.sqlstate) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
  // The row has to be let go before the last placing, which would otherwise wait for it like the
  // one in the lock case.
  holder.exec("ROLLBACK");
  store::PgStore s(conninfo_);
  EXPECT_EQ(s.place(game("w", "ADA", 10)).place, 1) << "the placing that gave up wrote nothing";
}

// Servers place without pause until told to stop, while one more store resets the board three
// times under a cap of 3 s. A reset that the stream could hold off shows up as a StoreError, not
// as a test that hangs.
TEST_F(StoreSlow, AResetIsNotKeptWaitingByAStreamOfPlacings) {
  { store::PgStore s(conninfo_); }
  // Results that each enter the board (every one more than any before), one after another
  // from eight servers: each holds the board's row shared while it waits its turn to enter,
  // so there is always one holding it.
  std::atomic<bool> done{false};
  std::atomic<int> placed{0};
  std::vector<std::thread> servers;
  for (int n = 0; n < 8; ++n)
    servers.emplace_back([&, n] {
      store::PgStore s(conninfo_);
      // Session names join the server's number and its own counter, such as 3-17, so no two
      // servers send the same session. The points come from the count all servers share, which
      // keeps the results climbing.
      for (int i = 0; !done; ++i, ++placed)
        s.place(game(std::to_string(n) + "-" + std::to_string(i), "UP", static_cast<float>(placed.load())));
    });
  while (placed < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  store::Waits waits;
  waits.statement = std::chrono::milliseconds(3000);
  waits.lock = std::chrono::milliseconds(3000);
  store::PgStore teacher(conninfo_, waits);
  // A failed expectation lets the test run on to the stop flag and the joins. Leaving the test
  // here would destroy threads that are still running, which ends the process.
  for (int r = 0; r < 3; ++r) EXPECT_NO_THROW(teacher.reset()) << "the reset waited out its cap";
  done = true;
  for (std::thread& t : servers) t.join();
  // The first epoch is 1 and each of the three resets adds one.
  EXPECT_EQ(teacher.epoch(), 4);
}

// Results are placed in the order of the list on an empty board, and that order matters, since it
// decides between equal points.
struct OrderCase {
  const char* what;
  std::vector<LeaderboardEntry> results;
};

// The import test builds its board from the first case, so that case has to stay first, or the
// places there change meaning.
std::vector<OrderCase> order_cases() {
  std::vector<OrderCase> cases = {
      {"equal points keep the earlier result higher",
       {{"ADA", 100}, {"BEA", 100}, {"CID", 50}, {"DAN", 100}, {"EVA", 50}, {"FIO", 75}}},
      {"nothing at or below an empty place's 0 enters", {{"ZERO", 0}, {"NEG", -5}, {"NEGZ", -0.0f}, {"HALF", .5f}}},
      {"fractions as the game's floats",
       {{"A", .1f}, {"B", .2f}, {"C", .1f + .2f}, {"D", .3f}, {"E", 1e-7f}, {"F", 16777217.f}, {"G", 16777216.f}}},
      {"names as the game keeps their bytes", {{"\x82\x8a\xff", 10}, {"", 20}, {"O'HARA", 30}, {"SEVENCH", 10}}},
  };
  // With twenty results of 5 on the board, SAME with 5 ranks below them all and stays out, MORE
  // with 6 goes in first and pushes P19 off, and LESS with 4 stays out.
  OrderCase full{"twenty full: equal to the twentieth stays out, one above it enters", {}};
  for (int i = 0; i < 20; ++i) full.results.push_back({"P" + std::to_string(i), 5});
  full.results.push_back({"SAME", 5});
  full.results.push_back({"MORE", 6});
  full.results.push_back({"LESS", 4});
  cases.push_back(full);
  OrderCase many{"three hundred results with many ties", {}};
  // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure comes
  // back with the same results on the next run.
  std::mt19937 pick(20270104);
  // The remainder runs from 0 to 11, so points go from -500 to 2250 in steps of 250. Twelve values
  // for 300 results make ties common, and the three lowest, -500, -250 and 0, never enter.
  for (int i = 0; i < 300; ++i)
    many.results.push_back({"S" + std::to_string(i), 250.f * static_cast<float>(pick() % 12) - 500.f});
  cases.push_back(many);
  return cases;
}

// Every result goes to the model and to the store in step, and their answers are compared at once,
// so a wrong place is reported at the result that caused it and not just in the final board.
TEST_F(StoreTest, TheBoardIsTheOneTheGamesOwnPlacingGives) {
  store::PgStore s(conninfo_);
  // The counter runs on over the cases so that every result is a new session; a name used twice
  // would be answered as already placed.
  int session = 0;
  for (const OrderCase& c : order_cases()) {
    SCOPED_TRACE(c.what);
    // All cases share one database, so each needs a reset to start from an empty board as its new
    // model does.
    s.reset();
    BoardModel model;
    for (const LeaderboardEntry& result : c.results) {
      const std::optional<int> want = model.place(result.name, result.points);
      const store::PlaceOutcome got = s.place(game("s" + std::to_string(++session), result.name, result.points));
      EXPECT_EQ(got.place, want) << result.name << " " << result.points;
      EXPECT_EQ(got.placing, want ? Placing::OnTheBoard : Placing::OffTheBoard);
    }
    expect_same_board(s.board(), model.leaderboard.records);
    EXPECT_EQ(s.export_board(), model.bytes()) << "the export is the board file the game writes";
  }
}

// ADA and BEA go on epoch 1, and the reset must hide them from the board without deleting
// anything: their entries and journal rows are counted afterwards under the old epoch.
TEST_F(StoreTest, AResetIsANewEpochThatKeepsTheOldRows) {
  store::PgStore s(conninfo_);
  EXPECT_EQ(s.epoch(), 1);
  EXPECT_EQ(s.export_board(), reset_bytes()) << "a new database starts with an empty board";
  s.place(game("a", "ADA", 300));
  s.place(game("b", "BEA", 200));
  const std::string before = s.export_board();
  EXPECT_EQ(s.reset(), 2);
  EXPECT_EQ(s.epoch(), 2);
  EXPECT_EQ(s.export_board(), reset_bytes());
  // The condition on the session leaves out rows that no placed game filled, so the count is that
  // of ADA and BEA.
  EXPECT_EQ(count(s, "SELECT count(*) FROM board_entries WHERE epoch = 1 AND session IS NOT NULL"), 2);
  EXPECT_EQ(count(s, "SELECT count(*) FROM results_journal WHERE epoch = 1"), 2);
  // The new epoch's places are given afresh: 100 is first on it, though it would be third on the old.
  EXPECT_EQ(s.place(game("c", "CID", 100)).place, 1);
  // The current epoch is a value in this one row, and the board is read through it. Setting it
  // back by hand brings the old board into view again, byte for byte.
  s.connection().exec("UPDATE board_state SET epoch = 1");
  EXPECT_EQ(s.export_board(), before) << "the old epoch's board is still whole";
}

TEST_F(StoreTest, AnImportedBoardFileIsANewEpochThatExportsTheSameBytesAndPlacesOn) {
  BoardModel earlier;
  const std::vector<OrderCase> cases = order_cases();
  // The first case gives ADA, BEA and DAN with 100, FIO with 75, then CID and EVA with 50.
  for (const LeaderboardEntry& r : cases[0].results) earlier.place(r.name, r.points);
  const std::string file = earlier.bytes();
  store::PgStore s(conninfo_);
  s.place(game("old", "OLD", 1));
  // OLD was placed on epoch 1, so it must not turn up in the export of epoch 2.
  EXPECT_EQ(s.import_board(file, "graduor"), 2);
  EXPECT_EQ(s.export_board(), file);
  EXPECT_EQ(count(s, "SELECT count(*) FROM board_epochs WHERE epoch = 2 AND how = 'import' AND source = 'graduor'"), 1);
  BoardModel model(file);
  const LeaderboardEntry more[] = {{"NEW", 100}, {"LOW", 50}, {"TOP", 900}, {"LOW2", 50}};
  int n = 0;
  // Imported rows must rank as earlier results. NEW with 100 comes after the three hundreds at
  // place 4, LOW with 50 after EVA at 8, TOP at 1, and LOW2 after LOW at 10.
  for (const LeaderboardEntry& r : more)
    EXPECT_EQ(s.place(game("i" + std::to_string(++n), r.name, r.points)).place, model.place(r.name, r.points));
  EXPECT_EQ(s.export_board(), model.bytes());
  // The game's own shipped board imports as it stands.
  const std::string shipped = [] {
    // Binary mode keeps the bytes as they are on disk, which the comparison after the import
    // depends on.
    std::ifstream in(fs::path(MORBI_ASSET_DIR) / "graduor", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // A file that cannot be opened reads as an empty string, so the test stops here and does not
  // blame the import for it.
  ASSERT_FALSE(shipped.empty());
  s.import_board(shipped, "shipped");
  EXPECT_EQ(s.export_board(), shipped);
}

TEST_F(StoreTest, ABoardFileThatIsNotAWholeBoardInOrderIsRefusedAndNothingChanges) {
  BoardModel board;
  board.place("ADA", 300);
  board.place("BEA", 200);
  const std::string good = board.bytes();
  // This is the offset just after the first CR LF, where the second record begins.
  const std::size_t second_line = good.find("\r\n") + 2;
  const std::string first_record = good.substr(0, second_line);
  // The second record is put first, then the first, then everything from the third on: the points
  // begin 200, 300, and place 2 has more than place 1.
  std::string swapped = good.substr(second_line, good.find("\r\n", second_line) + 2 - second_line) + first_record +
                        good.substr(good.find("\r\n", second_line) + 2);
  // In the cases of nineteen and twenty-one the records are still in order, since the repeated
  // first record only ties with itself, so the count alone is what they break.
  const struct {
    const char* what;
    std::string bytes;
    const char* refusal_says;
  } cases[] = {
      {"a line that is no record", "garbage\r\n" + good, "line 1"},
      {"nineteen records", good.substr(second_line), "not imported"},
      {"twenty-one records", first_record + good, "not imported"},
      {"records out of the board's order", swapped, "place 2 has more points than place 1"},
  };
  store::PgStore s(conninfo_);
  // With one result on the board, an import that cleared it before refusing the file would be
  // seen; an empty board would look the same either way.
  s.place(game("a", "CID", 100));
  const std::string before = s.export_board();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      s.import_board(c.bytes, "their-board");
      ADD_FAILURE() << "imported";
    } catch (const store::StoreError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal_says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("their-board"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s.epoch(), 1);
    EXPECT_EQ(s.export_board(), before);
  }
}

// The second try carries 900 points, which would beat ADA's 500, so its answer of place 2 and the
// same journal id can only come from the first placing.
TEST_F(StoreTest, ASessionIsPlacedOnceAndItsSecondTryIsToldTheFirstPlace) {
  store::PgStore s(conninfo_);
  s.place(game("x", "ADA", 500));
  const store::PlaceOutcome first = s.place(game("once", "BEA", 300));
  ASSERT_EQ(first.place, 2);
  const std::string board = s.export_board();
  const store::PlaceOutcome again = s.place(game("once", "BEA", 900));
  EXPECT_EQ(again.placing, Placing::SessionTaken);
  EXPECT_EQ(again.place, 2);
  EXPECT_EQ(again.journal_id, first.journal_id);
  EXPECT_EQ(s.export_board(), board);
  EXPECT_EQ(count(s, "SELECT count(*) FROM results_journal WHERE session = 'once'"), 1);
  // Off the board counts as placed too: the session is spent.
  store::PlaceOutcome low = s.place(game("low", "LOW", -100));
  EXPECT_EQ(low.placing, Placing::OffTheBoard);
  // 1000 would be first on this board, so an unchanged export shows that a session spent off the
  // board cannot come back with better points.
  EXPECT_EQ(s.place(game("low", "LOW", 1000)).placing, Placing::SessionTaken);
  EXPECT_EQ(s.export_board(), board);
}

TEST_F(StoreTest, BadInputIsRefusedBeforeAnythingIsWritten) {
  store::PgStore s(conninfo_);
  store::GameRecord nan = game("nan", "NAN", std::numeric_limits<float>::quiet_NaN());
  store::GameRecord long_name = game("long", std::string(65, 'N'), 10);
  store::GameRecord no_session = game("", "NONE", 10);
  store::GameRecord inf_stake = game("inf", "INF", 10);
  // The winnings of this record are fine; only the stake inside its first test is infinite, so the
  // check has to look into the tests as well.
  inf_stake.tests[0].stake = std::numeric_limits<float>::infinity();
  for (const store::GameRecord& g : {nan, long_name, no_session, inf_stake}) {
    SCOPED_TRACE(g.session);
    EXPECT_THROW(s.place(g), store::StoreError);
  }
  // Sessions are counted too, because a refused game that left its session behind could never be
  // placed later.
  EXPECT_EQ(count(s, "SELECT count(*) FROM placed_sessions"), 0);
  EXPECT_EQ(s.export_board(), reset_bytes());
}

TEST_F(StoreTest, TheJournalKeepsEveryGameWithWhatItsReplayFound) {
  store::PgStore s(conninfo_);
  // The byte 0x82 alone is not valid UTF-8, so the name comes back whole only if it is stored as
  // bytes and not as database text. The fractions in this record are exact in binary, so they can
  // be compared without a tolerance.
  store::GameRecord won = game("won", "ADA\x82", 1250.5f);
  won.clock = 987654321;
  // The time is built in UTC, so the expected text does not depend on the machine's time zone, and
  // it goes down to microseconds, the finest PostgreSQL keeps.
  won.played_at = std::chrono::sys_days{std::chrono::year{2027} / 1 / 4} + std::chrono::hours(12) +
                  std::chrono::minutes(34) + std::chrono::seconds(56) + std::chrono::microseconds(789012);
  // In the second test the answers are 0, 1 and the truths 1, 1, so a journal that swapped the two
  // lists would give the wrong first element.
  won.tests = {{{"position_s1", "position_s2"}, {1, 0}, {1, 0}, 250, 1250.5f},
               {{"velocity_s1", "velocity_s2"}, {0, 1}, {1, 1}, .25f, 1250.25f}};
  s.place(won);
  s.place(game("lost", "BEA", -40));
  const std::vector<store::JournalRow> rows = s.journal();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].session, "won");
  EXPECT_EQ(rows[0].name, "ADA\x82");
  EXPECT_EQ(rows[0].clock, 987654321u);
  EXPECT_EQ(rows[0].played_at, "2027-01-04T12:34:56.789012Z");
  EXPECT_EQ(rows[0].winnings, 1250.5f);
  EXPECT_EQ(rows[0].place, 1);
  EXPECT_EQ(rows[0].epoch, 1);
  EXPECT_EQ(rows[1].session, "lost");
  EXPECT_EQ(rows[1].place, std::nullopt);
  // Each test's details, read back by PostgreSQL's own JSON operators.
  const struct {
    const char* path;
    const char* value;
  } details[] = {{"tests->0->'kinds'->>0", "position_s1"}, {"tests->1->'kinds'->>1", "velocity_s2"},
                 {"tests->0->'answers'->>1", "0"},         {"tests->1->'truths'->>0", "1"},
                 {"tests->1->'answers'->>0", "0"},         {"tests->0->>'stake'", "250"},
                 {"tests->1->>'stake'", "0.25"},           {"tests->1->>'winnings'", "1250.25"},
                 {"jsonb_array_length(tests)::text", "2"}};
  // The path is an SQL expression on the tests column: elements count from 0, and ->> gives text,
  // so numbers are compared as they are written, such as 0.25.
  for (const auto& d : details) {
    SCOPED_TRACE(d.path);
    EXPECT_EQ(
        s.connection().exec(std::string("SELECT ") + d.path + " FROM results_journal WHERE session = 'won'").text(0, 0),
        d.value);
  }
  // The id given is itself left out, so after the first row just the lost game remains.
  EXPECT_EQ(s.journal(rows[0].id).size(), 1u) << "rows after an id";
}

// How the servers interleave differs from run to run, so no fixed board can be expected. The
// journal gives the order that really happened, and replaying it through the model yields the
// place each result should have been told.
TEST_F(StoreTest, ServersPlacingAtOnceAndResetsBetweenGetThePlacesOfTheOrderTheyCommittedIn) {
  // That makes 360 placings, with resets due once 90, 180 and 270 of them are done.
  constexpr int kServers = 6, kEach = 60, kResets = 3;
  { store::PgStore s(conninfo_); }
  std::vector<std::thread> servers;
  std::atomic<int> failures{0}, placed{0};
  for (int n = 0; n < kServers; ++n)
    servers.emplace_back([&, n] {
      try {
        store::PgStore s(conninfo_);
        // Each server draws its own repeatable series of 0 to 700 in hundreds. So few values give
        // many ties, where a place depends on who came first.
        std::mt19937 pick(static_cast<unsigned>(n));
        for (int i = 0; i < kEach; ++i, ++placed)
          s.place(game(std::to_string(n) + "-" + std::to_string(i), "S" + std::to_string(n),
                       100.f * static_cast<float>(pick() % 8)));
      } catch (const store::StoreError& e) {
        ADD_FAILURE() << e.what();
        ++failures;
      }
    });
  // The teacher resets the board three times while the results arrive.
  servers.emplace_back([&] {
    store::PgStore s(conninfo_);
    for (int r = 1; r <= kResets; ++r) {
      while (placed < r * kServers * kEach / (kResets + 1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      s.reset();
    }
  });
  for (std::thread& t : servers) t.join();
  ASSERT_EQ(failures, 0);
  store::PgStore s(conninfo_);
  const std::vector<store::JournalRow> rows = s.journal(0, 10000);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kServers * kEach));
  // Each epoch's results, in the order of the journal, placed by the game's own rule from an
  // empty board.
  std::map<int, BoardModel> epochs;
  // The map makes an empty board the first time an epoch is met, just as a reset does, so rows of
  // different epochs can be mixed in the journal without disturbing each other.
  for (const store::JournalRow& row : rows)
    EXPECT_EQ(row.place, epochs[row.epoch].place(row.name, row.winnings)) << row.session << " in epoch " << row.epoch;
  EXPECT_EQ(s.epoch(), 1 + kResets);
  EXPECT_EQ(s.export_board(), epochs[1 + kResets].bytes());
}

TEST_F(StoreTest, AResetWaitsForThePlacingsUnderWayAndTheyForIt) {
  store::PgStore s(conninfo_);
  std::atomic<bool> reset_done{false};
  std::thread teacher;
  bool reset_within = true;
  // The hook runs on the placing's own thread in the middle of its transaction. At the count it
  // starts a reset on another connection, gives it 300 ms to finish if nothing holds it back, and
  // notes whether it did.
  s.after_step = [&](store::PlaceStep step) {
    // Other steps must pass by: assigning a second thread over one not yet joined would end the
    // process.
    if (step != store::PlaceStep::Counted) return;
    teacher = std::thread([&] {
      store::PgStore other(conninfo_);
      other.reset();
      reset_done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    reset_within = reset_done;
  };
  const store::PlaceOutcome placed = s.place(game("p", "ADA", 100));
  // The join has to wait until the placing has returned. Inside the hook it would never end, since
  // the reset waits for the very transaction that would be waiting for it.
  teacher.join();
  EXPECT_FALSE(reset_within) << "a reset finished between a placing's count and its entry";
  EXPECT_EQ(placed.epoch, 1);
  EXPECT_EQ(s.epoch(), 2);
  EXPECT_EQ(s.export_board(), reset_bytes()) << "the placing before the reset is on the old board, not the new";
}

TEST_F(StoreTest, AnotherConnectionHearsEachPlacingAndResetAsItCommitsAndOnlyThen) {
  // The listener is opened first because PostgreSQL delivers a notification only to connections
  // already listening when it is sent.
  store::BoardListener listener(conninfo_);
  store::PgStore s(conninfo_);
  std::optional<store::BoardNews> heard_early;
  s.after_step = [&](store::PlaceStep step) {
    // At this step the notification is issued but the transaction is still open, and PostgreSQL
    // holds it back until the commit, so 200 ms of listening must bring nothing.
    if (step == store::PlaceStep::Notified) heard_early = listener.next(std::chrono::milliseconds(200));
  };
  const store::PlaceOutcome placed = s.place(game("n1", "ADA", 700));
  EXPECT_FALSE(heard_early) << "news of a placing not yet committed";
  // Without this the hook would keep reading the listener in the middle of the later placings too.
  s.after_step = nullptr;
  std::optional<store::BoardNews> news = listener.next(std::chrono::seconds(5));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->what, store::BoardNews::What::Placed);
  EXPECT_EQ(news->epoch, 1);
  EXPECT_EQ(news->place, 1);
  EXPECT_EQ(news->journal_id, placed.journal_id);
  s.place(game("n1", "ADA", 900));  // refused: no news
  // The silence also makes sure that the next news heard belongs to the placing of LOW.
  EXPECT_FALSE(listener.next(std::chrono::milliseconds(300)));
  s.place(game("n2", "LOW", -1));
  news = listener.next(std::chrono::seconds(5));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->place, std::nullopt) << "a result off the board is news too (the class's count)";
  s.reset();
  news = listener.next(std::chrono::seconds(5));
  ASSERT_TRUE(news);
  EXPECT_EQ(news->what, store::BoardNews::What::Reset);
  EXPECT_EQ(news->epoch, 2);
}

TEST_F(StoreTest, AListenerThatLosesItsConnectionSaysSo) {
  store::BoardListener listener(conninfo_);
  store::PgConnection other(conninfo_);
  // The activity view shows the last statement of an idle connection, which for the listener is
  // its LISTEN. This query begins with SELECT, so it does not match and end its own connection.
  other.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE 'LISTEN%'");
  // The loss may not be noticed on the first call, so the listener gets up to 50 waits of 100 ms,
  // about five seconds, to throw.
  EXPECT_THROW(
      {
        for (int i = 0; i < 50; ++i) listener.next(std::chrono::milliseconds(100));
      },
      store::StoreError);
}

// Reading a payload needs no database. After the word come the epoch and the place, where 0 stands
// for off the board and 21 is beyond the last place; a missing, extra or non-numeric part makes
// the whole payload unread.
TEST(BoardNews, OnlyTheNewsAPlacingOrResetSendsIsRead) {
  const struct {
    const char* payload;
    bool read;
    int epoch, place;
  } cases[] = {{"placed 3 7 41", true, 3, 7}, {"placed 1 0 2", true, 1, 0},
               {"reset 9", true, 9, 0},       {"placed 1 21 2", false, 0, 0},
               {"placed 1 x 2", false, 0, 0}, {"placed 1 2", false, 0, 0},
               {"reset", false, 0, 0},        {"", false, 0, 0},
               {"reset 2 extra", false, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    const std::optional<store::BoardNews> news = store::read_news(c.payload);
    ASSERT_EQ(news.has_value(), c.read);
    if (!news) continue;
    EXPECT_EQ(news->epoch, c.epoch);
    // News without a place counts as 0 here, which covers both a reset and a result off the board.
    EXPECT_EQ(news->place.value_or(0), c.place);
  }
}

}  // namespace
}  // namespace morbi::test
