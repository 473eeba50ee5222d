// The class server: a result is what the replay of its keys gives, placed once on the game's own
// board file, kept across a restart and heard by the standings; only the teacher resets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "class/class_board.h"
#include "tests/class/server_case.h"
#include "tests/support/rig.h"
#include "wire/json_text.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;
using classroom::ServerConfig;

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

// The standings page hears of each new result as it is placed.
TEST_F(ClassServerTest, TheStandingsHearOfEachNewResult) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  std::string heard;
  // Stopped when the test ends early: it then stops listening at the next news or silence.
  std::jthread listener([&](const std::stop_token& stop) {
    httplib::Client c = run.client();
    c.set_read_timeout(5, 0);
    c.Get("/api/events", [&](const char* data, std::size_t size) {
      heard.append(data, size);
      return !stop.stop_requested() && heard.find("data: ") == std::string::npos;
    });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  httplib::Client c = run.client();
  const Started game = start_game(c);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << "the result was refused, so no news comes: " << res->body;
  listener.join();
  EXPECT_NE(heard.find("\"name\":\"Ada\",\"points\":19501.5,\"place\":2"), std::string::npos) << heard;
}

}  // namespace
}  // namespace morbi::test
