// The class server: a result is what the replay of its keys gives, placed once on the game's own
// board file; every bad request gets a clear refusal and changes nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "class/class_board.h"
#include "class/json_text.h"
#include "class/replay_check.h"
#include "class/sessions.h"
#include "tests/class/class_fixture.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;
using classroom::ServerConfig;

const std::string kWinClock = "09:41:27";

struct Started {
  std::string session;
  std::string clock;
};

Started start_game(httplib::Client& c) {
  const auto res = c.Post("/api/start", "{}", "application/json");
  if (!res || res->status != 200) throw std::runtime_error("no game started");
  return {string_member(res->body, "session"), string_member(res->body, "clock")};
}

class ClassServerTest : public ::testing::Test {
 protected:
  void SetUp() override { write_text_file(board(), golden("win/board-before")); }
  fs::path board() const { return dir_.path() / "graduor"; }
  TempFolder dir_;
};

// The golden winning game, sent by a page playing at the server's clock: the board on disk is the
// one the golden transcript's game leaves, and the answer shows it.
TEST_F(ClassServerTest, AWholeGamePlacesWhatTheGoldenGameSaves) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const Started game = start_game(c);
  EXPECT_EQ(game.clock, kWinClock);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(read_text(board()), golden("win/board-after")) << "the class board is not the game's own save";
  EXPECT_EQ(string_member(res->body, "file"), golden("win/board-after"));
  EXPECT_EQ(member(res->body, "place"), "2");
  EXPECT_EQ(string_member(res->body, "name"), "Ada");
  EXPECT_EQ(member(res->body, "points"), "19501.5");
  // Nothing but the board and the open games' file beside it.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_.path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"graduor", "graduor.class-sessions"}));
}

// At a clock of the server's choosing, the answer is the replay runner's, placed or not.
TEST_F(ClassServerTest, TheBoardIsTheReplayRunnersForTheSessionsClock) {
  ClassServerRun run(board());
  httplib::Client c = run.client();
  for (int i = 0; i < 3; ++i) {
    const std::string before = read_text(board());
    const Started game = start_game(c);
    const std::string expected = runner_board(golden("win/keys"), game.clock, before);
    const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res);
    if (expected == before) {
      EXPECT_EQ(res->status, 422) << "clock " << game.clock << ": the replay places nothing, the server placed "
                                  << res->body;
    } else {
      EXPECT_EQ(res->status, 200) << "clock " << game.clock << ": " << res->body;
    }
    EXPECT_EQ(read_text(board()), expected) << "clock " << game.clock;
  }
}

// Forgeries get what their keys really give, and no more.
TEST_F(ClassServerTest, ForgedRecordsGetNoMoreThanTheirReplay) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = "12:00:00"; });
  httplib::Client c = run.client();
  const std::string before = read_text(board());

  // Winnings claimed beside the keys: not a result the server takes.
  Started game = start_game(c);
  auto res = c.Post("/api/result",
                    "{\"session\":\"" + game.session + "\",\"keys\":" + classroom::json_string(golden("win/keys")) +
                        ",\"points\":\"99999\"}",
                    "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_EQ(read_text(board()), before);

  // The keys of the golden winning game, made for 09:41:27, sent for a game at 12:00:00: the
  // board becomes what those keys give at 12:00:00.
  const std::string expected = runner_board(golden("win/keys"), "12:00:00", before);
  res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(read_text(board()), expected);
  EXPECT_EQ(read_text(board()).find("\"Ada\",19501.5"), std::string::npos) << "the other clock's winnings were placed";

  // A stake edited above the limit: the game refuses it and asks again, as the replay shows.
  std::string edited = golden("win/keys");
  edited.replace(edited.find("10000"), 5, "99999");
  game = start_game(c);
  const std::string now = read_text(board());
  const std::string edited_expected = runner_board(edited, "12:00:00", now);
  res = c.Post("/api/result", result_body(game.session, edited), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(read_text(board()), edited_expected);
}

TEST_F(ClassServerTest, ASessionIsPlacedOnce) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const Started game = start_game(c);
  auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const std::string after = read_text(board());
  res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409);
  EXPECT_EQ(read_text(board()), after) << "the same game was placed twice";
}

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

TEST(ClassJson, MarkupInNamesIsWrittenAsEscapes) {
  EXPECT_EQ(classroom::json_string("<b>&\"\\\n"), "\"\\u003cb\\u003e\\u0026\\\"\\\\\\u000a\"");
  std::string error;
  const auto parsed = classroom::parse_string_object(R"({"a":"\u00e8\ud83d\ude00\/"})", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->at("a"), "\xC3\xA8\xF0\x9F\x98\x80/");
  EXPECT_FALSE(classroom::parse_string_object(R"({"a":"\ud83d"})", error)) << "a lone surrogate";
  EXPECT_FALSE(classroom::parse_string_object("{\"a\":\"\x01\"}", error)) << "a raw control character";
}

TEST_F(ClassServerTest, OnlyTheTeachersSecretResetsAndTheOldBoardIsKept) {
  ClassServerRun run(board());
  httplib::Client c = run.client();
  const std::string before = read_text(board());
  for (const char* body : {"{\"secret\":\"teacher-secret-for-test\"}", "{\"secret\":\"\"}", "{}", "secret"}) {
    const auto res = c.Post("/api/reset", body, "application/json");
    ASSERT_TRUE(res);
    EXPECT_GE(res->status, 400) << body;
    EXPECT_EQ(read_text(board()), before) << body;
  }
  const auto res = c.Post("/api/reset", "{\"secret\":\"teacher-secret-for-tests\"}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(read_text(board()), classroom::ClassBoard(board()).read().bytes);
  std::string kept;
  for (const auto& entry : fs::directory_iterator(dir_.path()))
    if (entry.path().filename().string().starts_with("graduor.before-reset-")) kept = read_text(entry.path());
  EXPECT_EQ(kept, before) << "the board before the reset is not kept beside it";
  EXPECT_EQ(read_text(board()).find("Bice"), std::string::npos);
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

TEST_F(ClassServerTest, NoMoreGamesOpenThanTheServerKeeps) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.limits.max_sessions = 2; });
  httplib::Client c = run.client();
  start_game(c);
  start_game(c);
  const auto res = c.Post("/api/start", "{}", "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503);
}

// A game begun before the server was stopped is placed by the server started again.
TEST_F(ClassServerTest, ARestartKeepsTheOpenGames) {
  std::string session;
  {
    ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
    httplib::Client c = run.client();
    session = start_game(c).session;
  }
  ClassServerRun again(board());
  httplib::Client c = again.client();
  const auto res = c.Post("/api/result", result_body(session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(read_text(board()), golden("win/board-after"));
}

TEST_F(ClassServerTest, ABoardAnotherAccountCouldChangeIsRefused) {
  const fs::path open_folder = dir_.path() / "open";
  fs::create_directory(open_folder);
  ::chmod(open_folder.c_str(), 0777);
  EXPECT_THROW(ClassServerRun run(open_folder / "graduor"), std::runtime_error) << "a folder every account writes";

  const fs::path linked = dir_.path() / "linked";
  fs::create_symlink(board(), linked);
  EXPECT_THROW(ClassServerRun run(linked), std::runtime_error) << "a board that is a symbolic link";

  const fs::path shared = dir_.path() / "shared";
  write_text_file(shared, golden("win/board-before"));
  ::chmod(shared.c_str(), 0666);
  EXPECT_THROW(ClassServerRun run(shared), std::runtime_error) << "a board every account writes";

  const fs::path sticky = dir_.path() / "sticky";
  fs::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  EXPECT_NO_THROW(ClassServerRun run(sticky / "graduor"))
      << "a sticky shared folder, as /tmp, is safe for our own file";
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

TEST(ClassSessions, AGameExpiresAfterItsHoursAndIsForgottenByTheNextStart) {
  TempFolder dir;
  const fs::path file = dir.path() / "graduor.class-sessions";
  std::string detail;
  std::string id;
  {
    classroom::Sessions sessions(file, {10, 3600});
    ASSERT_EQ(sessions.load(1000), "");
    const auto opened = sessions.open(1000, detail, std::string("10:20:30"));
    ASSERT_TRUE(opened) << detail;
    id = opened->first;
    std::string clock;
    EXPECT_EQ(sessions.claim(id, 1000 + 3600, clock), classroom::Claim::Ok);
    EXPECT_EQ(clock, "10:20:30");
    EXPECT_EQ(sessions.claim(id, 1000 + 3600, clock), classroom::Claim::Busy) << "a result being placed";
    sessions.finish(id, false);
    EXPECT_EQ(sessions.claim(id, 1000 + 3601, clock), classroom::Claim::Expired);
  }
  classroom::Sessions again(file, {10, 3600});
  ASSERT_EQ(again.load(1000 + 60), "");
  EXPECT_EQ(again.open_count(), 1u) << "an open game was not kept across a restart";
  classroom::Sessions late(file, {10, 3600});
  ASSERT_EQ(late.load(1000 + 3601), "");
  EXPECT_EQ(late.open_count(), 0u) << "an expired game was kept";
  // A damaged line in the file is left out, the others kept.
  write_text_file(file, id + " 10:20:30 1000 0\nrubbish\n" + std::string(32, 'b') + " 25:00:00 1000 0\n");
  classroom::Sessions read(file, {10, 3600});
  ASSERT_EQ(read.load(1000), "");
  EXPECT_EQ(read.open_count(), 1u);
}

// The standings page hears of each new result as it is placed.
TEST_F(ClassServerTest, TheStandingsHearOfEachNewResult) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  std::string heard;
  std::thread listener([&] {
    httplib::Client c = run.client();
    c.Get("/api/events", [&](const char* data, std::size_t size) {
      heard.append(data, size);
      return heard.find("data: ") == std::string::npos;
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  httplib::Client c = run.client();
  const Started game = start_game(c);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  listener.join();
  EXPECT_NE(heard.find("\"name\":\"Ada\",\"points\":19501.5,\"place\":2"), std::string::npos) << heard;
}

TEST(ReplayCheck, ARecordThatRunsOnForeverIsCutShort) {
  const classroom::PictureShelf pictures({asset_dir()});
  classroom::ReplayBounds bounds;
  bounds.max_input_waits = 10;
  const classroom::ReplayVerdict verdict =
      classroom::replay_record(pictures, kWinClock, golden("win/keys"), golden("win/board-before"), bounds);
  EXPECT_EQ(verdict.outcome, classroom::ReplayOutcome::TooLong);
  EXPECT_LE(verdict.input_waits, 10);
}

}  // namespace
}  // namespace morbi::test
