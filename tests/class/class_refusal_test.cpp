// The class server refuses what it must: every bad request gets a clear refusal and changes
// nothing; huge bodies, slow clients, too many games, addresses outside its own files and boards
// another account could change are turned away.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "tests/class/server_case.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;
using classroom::ServerConfig;

// Every bad request: its status, and the board and the open games as they were.
TEST_F(ClassServerTest, BadRequestsAreRefusedAndChangeNothing) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const Started game = start_game(c);
  const std::string before = read_text(board());
  const std::string unknown(32, 'a');
  struct Case {
    const char* what;
    std::string body;
    int status;
  };
  const Case cases[] = {
      {"not JSON", "session=1&keys=2", 400},
      {"JSON cut short", "{\"session\":\"" + game.session, 400},
      {"an array", "[1,2]", 400},
      {"a number for the keys", "{\"session\":\"" + game.session + "\",\"keys\":5}", 400},
      {"text after the object", result_body(game.session, "<Enter>") + "x", 400},
      {"a member twice", "{\"session\":\"" + game.session + "\",\"session\":\"x\",\"keys\":\"\"}", 400},
      {"no keys", "{\"session\":\"" + game.session + "\"}", 400},
      {"an unknown session", result_body(unknown, golden("win/keys")), 404},
      {"a key that does not exist", result_body(game.session, "<Enter> <Boom>"), 400},
      {"keys that never place", result_body(game.session, "<Enter> <Enter> <Enter> Ada <Enter>"), 422},
      {"a record far longer than a game", result_body(game.session, std::string(20000, 'x')), 422},
  };
  for (const Case& k : cases) {
    const auto res = c.Post("/api/result", k.body, "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, k.status) << k.what << ": " << res->body;
    EXPECT_NE(member(res->body, "error"), "") << k.what << ": no reason given";
    EXPECT_EQ(read_text(board()), before) << k.what << " changed the board";
  }
  // After all of them the game is still open and places its real result.
  run.advance(kAGamesTime);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(ClassServerTest, ATenMegabyteBodyIsRefusedUnread) {
  ClassServerRun run(board());
  httplib::Client c = run.client();
  const std::string before = read_text(board());
  const auto res = c.Post("/api/result", std::string(10 << 20, '{'), "application/json");
  // The server answers 413 and closes; a client still sending may see the connection cut instead.
  if (res) {
    EXPECT_EQ(res->status, 413);
  }
  EXPECT_EQ(read_text(board()), before);
  const auto after = c.Get("/api/board");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200) << "the server stopped answering after a huge body";
}

TEST_F(ClassServerTest, AddressesNameNoFileOutsideTheServersOwn) {
  write_text_file(dir_.path() / "secret.txt", "not for students");
  ClassServerRun run(board(), [&](ServerConfig& c) { c.site = dir_.path(); });
  httplib::Client c = run.client();
  for (const char* path : {"/../graduor", "/%2e%2e/graduor", "/graduor", "/secret.txt", "/..%2fsecret.txt",
                           "/standings/../graduor", "//etc/passwd", "/api/../graduor"}) {
    const auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_GE(res->status, 400) << path;
    EXPECT_LT(res->status, 500) << path;
    EXPECT_EQ(res->body.find("not for students"), std::string::npos) << path;
    EXPECT_EQ(res->body.find("\"Bice\",30000"), std::string::npos) << path;
  }
}

TEST_F(ClassServerTest, PagesSayWhatMayRunInThem) {
  // A name no replay gives (the name entry takes letters only) but a board edited by hand may hold.
  std::string edited = golden("win/board-before");
  edited.replace(edited.find("\"Elsa\""), 6, "\"<img>\"");
  write_text_file(board(), edited);
  ClassServerRun run(board(), [&](ServerConfig& c) { c.class_name = "<script>alert(1)</script>"; });
  httplib::Client c = run.client();
  for (const char* path : {"/standings", "/standings.js", "/api/board", "/", "/api/events-none"}) {
    const auto res = c.Get(path);
    ASSERT_TRUE(res) << path;
    const std::string policy = res->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos) << path;
    EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string::npos) << path;
    EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << path;
    EXPECT_EQ(res->body.find("<script>alert"), std::string::npos) << path << " writes the class name as markup";
    EXPECT_EQ(res->body.find("<img>"), std::string::npos) << path << " writes a name as markup";
  }
}

TEST_F(ClassServerTest, AnAddressThatStartsTooManyGamesWaits) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.limits.per_address_per_minute = 3; });
  httplib::Client c = run.client();
  for (int i = 0; i < 3; ++i) {
    const auto res = c.Post("/api/start", "{}", "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << i;
  }
  const auto res = c.Post("/api/start", "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 429);
}

// Starting writes nothing and keeps nothing: only games placed within a lifetime are kept, and
// past the server's bound a result is refused (and kept by the player) rather than forgotten.
TEST_F(ClassServerTest, NoMoreGamesPlacedThanTheServerKeeps) {
  ClassServerRun run(board(), [&](ServerConfig& c) {
    c.fixed_clock = kWinClock;
    c.limits.max_placed = 1;
  });
  httplib::Client c = run.client();
  const std::string placed_file = read_text(board().string() + ".class-placed");
  const Started first = start_game(c);
  const Started second = start_game(c);
  EXPECT_EQ(read_text(board().string() + ".class-placed"), placed_file) << "a start wrote to the record";
  run.advance(kAGamesTime);
  auto res = c.Post("/api/result", result_body(first.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  const std::string after = read_text(board());
  res = c.Post("/api/result", result_body(second.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503) << res->body;
  EXPECT_EQ(read_text(board()), after);
}

// Whether the server takes a board: the folder's and the board's modes, as the teacher left
// them, with and without saying the folder is shared on purpose.
TEST_F(ClassServerTest, ABoardAnotherAccountCouldChangeIsRefused) {
  struct Case {
    const char* what;
    fs::perms folder;
    std::optional<fs::perms> file;  // none: no board yet
    bool taken;
    bool taken_shared;
  };
  using P = fs::perms;
  const P rwx = P::owner_all;
  const P r_x = P::group_read | P::group_exec | P::others_read | P::others_exec;
  const P rw = P::owner_read | P::owner_write;
  const Case cases[] = {
      {"a private folder", rwx, std::nullopt, true, true},
      {"a folder others may read", rwx | r_x, rw | P::group_read | P::others_read, true, true},
      {"a folder its group writes", rwx | r_x | P::group_write, std::nullopt, false, true},
      {"a folder every account writes", rwx | r_x | P::group_write | P::others_write, std::nullopt, false, false},
      {"a sticky folder every account writes, as /tmp", rwx | r_x | P::group_write | P::others_write | P::sticky_bit,
       std::nullopt, false, true},
      {"a board its group writes", rwx | r_x, rw | P::group_read | P::group_write, false, true},
      {"a board every account writes", rwx | r_x, rw | P::group_write | P::others_read | P::others_write, false, false},
  };
  int n = 0;
  for (const Case& k : cases)
    for (const bool shared : {false, true}) {
      const fs::path folder = dir_.path() / ("case" + std::to_string(n++));
      fs::create_directory(folder);
      if (k.file) {
        write_text_file(folder / "graduor", golden("win/board-before"));
        fs::permissions(folder / "graduor", *k.file);
      }
      fs::permissions(folder, k.folder);
      const bool expected = shared ? k.taken_shared : k.taken;
      bool taken = true;
      try {
        ClassServerRun run(folder / "graduor", [shared](ServerConfig& c) { c.shared_folder = shared; });
      } catch (const std::runtime_error& e) {
        taken = false;
        EXPECT_NE(std::string(e.what()).find(folder.string()), std::string::npos) << "the refusal names no place";
      }
      EXPECT_EQ(taken, expected) << k.what << (shared ? ", said shared" : "");
      if (taken && !shared) {
        // Taken without sharing: the board is this account's alone from now on.
        EXPECT_EQ(fs::status(folder / "graduor").permissions() & (P::group_all | P::others_all), P::none) << k.what;
      }
    }

  const fs::path linked = dir_.path() / "linked";
  fs::create_symlink(board(), linked);
  EXPECT_THROW(ClassServerRun run(linked), std::runtime_error) << "a board that is a symbolic link";
}

// A client that sends half a request and then nothing is let go, and others are answered meanwhile.
TEST_F(ClassServerTest, ASlowClientHoldsNoThreadForLong) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.limits.threads = 2; });
  std::vector<int> slow;
  for (int i = 0; i < 2; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(run.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    const char partial[] = "POST /api/start HTTP/1.1\r\nHost: x\r\n";
    ASSERT_GT(::write(fd, partial, sizeof partial - 1), 0);
    slow.push_back(fd);
  }
  // Both threads are held by the slow clients until their read times out (5 s).
  httplib::Client c = run.client();
  const auto begun = std::chrono::steady_clock::now();
  const auto res = c.Get("/api/board");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(15)) << "the slow clients held the server";
  // Each slow client gets its refusal, if any, and then the end of its connection.
  for (int fd : slow) {
    char bytes[512];
    ssize_t n = 0;
    while ((n = ::read(fd, bytes, sizeof bytes)) > 0) {}
    EXPECT_EQ(n, 0) << "the slow client's connection was not closed";
    ::close(fd);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));
}

}  // namespace
}  // namespace morbi::test
