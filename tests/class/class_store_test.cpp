// Servers sharing one class in a database: a game started on one is placed by another, once;
// every server's standings hear every placing and reset; a database that is not there at the
// start stops the server, one lost mid-game refuses results until it is back, and nothing is lost.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/class/server_case.h"
#ifdef MORBI_TEST_STORE
#include "store/pg_store.h"
#include "tools/rig/pg_cluster.h"
#endif

namespace morbi::test {
namespace {
using namespace std::chrono_literals;

#ifdef MORBI_TEST_STORE

class ClassStoreTest : public ClassServerTest {
 protected:
  void SetUp() override {
    ClassServerTest::SetUp();
    cluster_ = std::make_unique<PgCluster>();
    if (!cluster_->skip_reason().empty()) GTEST_SKIP() << cluster_->skip_reason();
    ASSERT_EQ(cluster_->failure(), "");
    conninfo_ = cluster_->fresh_database("hall");
    write_text_file(shared_.path() / "board-before", golden("win/board-before"));
  }
  // A server of the class: a board folder of its own (for nothing but its name), the key shared.
  std::function<void(classroom::ServerConfig&)> server(bool import = false) {
    return [this, import](classroom::ServerConfig& c) {
      c.fixed_clock = kWinClock;
      c.store = conninfo_;
      c.key_file = shared_.path() / "class-key";
      if (import) c.import_board = shared_.path() / "board-before";
    };
  }
  std::unique_ptr<PgCluster> cluster_;
  std::string conninfo_;
  TempFolder shared_;
  TempFolder second_;
};

// What `path` answers, asked until `wanted` is in it or five seconds have passed.
std::string heard_within(ClassServerRun& run, const std::string& wanted, const char* path = "/api/board") {
  std::string body;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  httplib::Client c = run.client();
  do {
    const auto res = c.Get(path);
    body = res ? res->body : "";
    if (body.find(wanted) != std::string::npos) break;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return body;
}

TEST_F(ClassStoreTest, AGameStartedOnOneServerIsPlacedByAnotherOnceAndEveryServerHearsIt) {
  ClassServerRun a(board(), server(true));
  ClassServerRun b(second_.path() / "graduor", server());
  std::string news_on_a;
  std::jthread listener([&](const std::stop_token& stop) {
    httplib::Client c = a.client();
    c.set_read_timeout(10, 0);
    c.Get("/api/events", [&](const char* data, std::size_t size) {
      news_on_a.append(data, size);
      return !stop.stop_requested() && news_on_a.find("\"place\":") == std::string::npos;
    });
  });
  std::this_thread::sleep_for(200ms);

  httplib::Client on_a = a.client(), on_b = b.client();
  const Started game = start_game(on_a);
  a.advance(kAGamesTime);
  b.advance(kAGamesTime);
  const auto placed = on_b.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->status, 200) << placed->body;
  // The laptop's board, imported, and the golden game placed on it: the game's own save.
  EXPECT_EQ(string_member(placed->body, "file"), golden("win/board-after"));
  EXPECT_EQ(member(placed->body, "place"), "2");
  listener.join();
  EXPECT_NE(news_on_a.find("\"name\":\"Ada\",\"points\":19501.5,\"place\":2"), std::string::npos)
      << "the server that started the game did not hear it placed:\n"
      << news_on_a;

  // Sent again, to either server, it is not placed twice.
  for (ClassServerRun* run : {&a, &b}) {
    const auto again =
        run->client().Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409) << again->body;
  }
  // Both servers show one board and the same count of games finished.
  for (ClassServerRun* run : {&a, &b}) {
    const std::string info = heard_within(*run, "\"finished\":1,");
    EXPECT_NE(info.find("\"finished\":1,"), std::string::npos) << info;
    EXPECT_EQ(string_member(info, "file"), golden("win/board-after"));
  }

  // A reset on one is the other's too.
  const auto reset = on_a.Post("/api/reset", "{\"secret\":\"" + a.config().secret + "\"}", "application/json");
  ASSERT_TRUE(reset);
  ASSERT_EQ(reset->status, 200) << reset->body;
  const std::string after = heard_within(b, "\"finished\":0,");
  EXPECT_NE(after.find("\"finished\":0,"), std::string::npos) << after;
  EXPECT_EQ(string_member(after, "file"), golden("lose/board-after")) << "the reset board is twenty empty places";
}

// A server started again with the same --import-board (after a kill, or the next server of the
// hall started with the same line) keeps the board and its results; another file is imported.
TEST_F(ClassStoreTest, TheSameBoardImportedAgainKeepsTheResultsPlacedOnIt) {
  {
    ClassServerRun a(board(), server(true));
    httplib::Client c = a.client();
    const Started game = start_game(c);
    a.advance(kAGamesTime);
    const auto placed = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(placed);
    ASSERT_EQ(placed->status, 200) << placed->body;
  }
  const auto board_of = [](ClassServerRun& run) {
    const auto res = run.client().Get("/api/board");
    return res ? string_member(res->body, "file") : std::string();
  };
  {
    ClassServerRun again(board(), server(true));
    EXPECT_EQ(board_of(again), golden("win/board-after")) << "the import undid the result placed on it";
  }
  write_text_file(shared_.path() / "board-before", golden("lose/board-after"));  // twenty empty places
  ClassServerRun other(board(), server(true));
  EXPECT_EQ(board_of(other), golden("lose/board-after")) << "another board file is not imported";
}

// A board to import that is not a plain file of the teacher's own stops the start at once,
// saying why, and nothing is imported: a pipe is not waited on, a huge file not read.
TEST_F(ClassStoreTest, ABoardToImportThatIsNoPlainFileOfOurOwnIsRefusedAtOnce) {
  const std::filesystem::path planted = shared_.path() / "planted";
  const struct {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); }},
      {"a folder", [&] { std::filesystem::create_directory(planted); }},
      {"a file of 17 KB", [&] { write_text_file(planted, std::string(17 * 1024, 'x')); }},
      {"another account's file",
       [&] {
         write_text_file(planted, golden("win/board-before"));
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
         }
       }},
      {"no file", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(planted);
    c.plant();
    if (std::string(c.what) == "another account's file" && ::geteuid() != 0) continue;
    const auto began = std::chrono::steady_clock::now();
    try {
      ClassServerRun run(board(), [&](classroom::ServerConfig& config) {
        server()(config);
        config.import_board = planted;
      });
      ADD_FAILURE() << "the server started on it";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("cannot import the board file " + planted.string() + ": "),
                std::string::npos)
          << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, 5s) << "the start waited on it";
  }
  // Nothing was imported: the class's board is still twenty empty places.
  ClassServerRun run(board(), server());
  const auto res = run.client().Get("/api/board");
  ASSERT_TRUE(res);
  EXPECT_EQ(string_member(res->body, "file"), golden("lose/board-after"));
}

TEST_F(ClassStoreTest, ADatabaseNotThereStopsTheServerAtItsStart) {
  cluster_->stop_now();
  try {
    ClassServerRun run(board(), server());
    ADD_FAILURE() << "a server started without its database";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot reach the class's database"), std::string::npos) << e.what();
  }
  // The board file beside it is not touched.
  EXPECT_EQ(read_text(board()), golden("win/board-before"));
}

TEST_F(ClassStoreTest, ADatabaseLostMidGameRefusesTheResultUntilItIsBack) {
  ClassServerRun a(board(), server(true));
  ClassServerRun b(second_.path() / "graduor", server());
  httplib::Client on_a = a.client();
  const Started game = start_game(on_a);
  a.advance(kAGamesTime);
  b.advance(kAGamesTime);
  cluster_->stop_now();
  httplib::Client c = b.client();
  const auto refused = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503) << refused->body;
  EXPECT_NE(refused->body.find("database"), std::string::npos) << refused->body;
  const auto board_now = c.Get("/api/board");
  ASSERT_TRUE(board_now);
  EXPECT_EQ(board_now->status, 503) << board_now->body;

  ASSERT_TRUE(cluster_->start()) << cluster_->log_tail();
  // The same result, sent again, is placed: nothing of the first try was kept.
  const auto placed = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->status, 200) << placed->body;
  EXPECT_EQ(string_member(placed->body, "file"), golden("win/board-after"));
  // The other server listens again: its projector counts the game it did not place.
  const std::string info = heard_within(a, "\"finished\":1,");
  EXPECT_NE(info.find("\"finished\":1,"), std::string::npos) << info;
}

TEST_F(ClassStoreTest, AServerWhoseNewsConnectionEndsListensAgain) {
  ClassServerRun a(board(), server(true));
  ClassServerRun b(second_.path() / "graduor", server());
  // Every listening connection ended by the database, as an administrator's or a proxy's cut would.
  store::PgStore admin(conninfo_);
  const auto cut = [&] {
    return admin.connection()
        .exec("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE query LIKE 'LISTEN%'")
        .integer(0, 0);
  };
  // A's projector page, open across the cut: listening again, the server sends it the board.
  std::string news_on_a;
  std::atomic<bool> board_again{false};
  std::jthread page([&](const std::stop_token& stop) {
    httplib::Client c = a.client();
    c.set_read_timeout(10, 0);
    c.Get("/api/events", [&](const char* data, std::size_t size) {
      news_on_a.append(data, size);
      for (std::size_t at = news_on_a.find("data: {\"counts\""); at != std::string::npos;
           at = news_on_a.find("data: {\"counts\"", at + 1)) {
        const std::string message = news_on_a.substr(at, news_on_a.find('\n', at) - at);
        if (message.find("\"board\":[") != std::string::npos && message.find("\"place\":") == std::string::npos)
          board_again = true;
      }
      return !stop.stop_requested() && !board_again;
    });
  });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (cut() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  httplib::Client on_a = a.client();
  const Started game = start_game(on_a);
  b.advance(kAGamesTime);
  const auto placed = b.client().Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->status, 200) << placed->body;
  const std::string info = heard_within(a, "\"finished\":1,");
  EXPECT_NE(info.find("\"finished\":1,"), std::string::npos) << info;
  // And news after it is heard as it comes.
  const auto reset = on_a.Post("/api/reset", "{\"secret\":\"" + a.config().secret + "\"}", "application/json");
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->status, 200);
  const std::string after = heard_within(b, "\"finished\":0,");
  EXPECT_NE(after.find("\"finished\":0,"), std::string::npos) << after;
  const auto heard_by = std::chrono::steady_clock::now() + 5s;
  while (!board_again && std::chrono::steady_clock::now() < heard_by) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(board_again) << "the page heard no board when its server listened again:\n" << news_on_a;
}

#else

TEST(ClassStoreTest, NeedsPostgreSQL) { GTEST_SKIP() << "built without PostgreSQL (libpq-dev)"; }

#endif

}  // namespace
}  // namespace morbi::test
