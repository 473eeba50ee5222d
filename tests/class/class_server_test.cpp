// The class server: a result is what the replay of its keys gives, placed once on the game's own
// board file, kept across a restart and heard by the standings; only the teacher resets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/resource.h>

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
  run.advance(kAGamesTime);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(read_text(board()), golden("win/board-after")) << "the class board is not the game's own save";
  EXPECT_EQ(string_member(res->body, "file"), golden("win/board-after"));
  EXPECT_EQ(member(res->body, "place"), "2");
  EXPECT_EQ(string_member(res->body, "name"), "Ada");
  EXPECT_EQ(member(res->body, "points"), "19501.5");
  // Nothing but the board, the server's key, the record of placed games and the results journal
  // beside it, and none of them readable by another account.
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    files.push_back(entry.path().filename().string());
    EXPECT_EQ(fs::status(entry.path()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << entry.path();
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"graduor", "graduor.class-journal", "graduor.class-key",
                                             "graduor.class-placed"}));
}

// At a clock of the server's choosing, the answer is the replay runner's, placed or not.
TEST_F(ClassServerTest, TheBoardIsTheReplayRunnersForTheSessionsClock) {
  ClassServerRun run(board());
  httplib::Client c = run.client();
  for (int i = 0; i < 3; ++i) {
    const std::string before = read_text(board());
    const Started game = start_game(c);
    const std::string expected = runner_board(golden("win/keys"), game.clock, before);
    run.advance(kAGamesTime);
    const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res);
    if (expected == before) {
      // The keys of another clock's game may not even come to its end; when they do, the game
      // is taken (into the journal) and not placed.
      if (res->status == 200) {
        EXPECT_EQ(member(res->body, "placed"), "false") << "clock " << game.clock << ": " << res->body;
      } else {
        EXPECT_EQ(res->status, 422) << "clock " << game.clock << ": " << res->body;
      }
    } else {
      EXPECT_EQ(res->status, 200) << "clock " << game.clock << ": " << res->body;
      EXPECT_EQ(member(res->body, "placed"), "true") << "clock " << game.clock << ": " << res->body;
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
  run.advance(kAGamesTime);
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
  run.advance(kAGamesTime);
  res = c.Post("/api/result", result_body(game.session, edited), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(read_text(board()), edited_expected);
}

TEST_F(ClassServerTest, ASessionIsPlacedOnce) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const Started game = start_game(c);
  run.advance(kAGamesTime);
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
  again.advance(kAGamesTime);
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
  run.advance(kAGamesTime);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << "the result was refused, so no news comes: " << res->body;
  listener.join();
  EXPECT_NE(heard.find("\"name\":\"Ada\",\"points\":19501.5,\"place\":2"), std::string::npos) << heard;
}

// The winning game's answers with the highest stake at every test: the most a game can win.
std::string perfect_record() {
  std::string keys = golden("win/keys");
  for (const char* stake : {"2500.5", "<Enter> 1 <Enter>", "7000"}) {
    const std::string from = stake;
    std::string to = from;
    to.replace(from.find_first_of("0123456789"), from.find_last_of("0123456789") - from.find_first_of("0123456789") + 1,
               "10000");
    keys.replace(keys.find(from), from.size(), to);
  }
  return keys;
}

// A result cannot come sooner than its game takes on the clock: the perfect score a second
// after its start is refused and changes nothing; the same record after the game's time is
// placed first, as the replay runner places it.
TEST_F(ClassServerTest, AResultSoonerThanItsGameIsRefused) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const std::string before = read_text(board());
  const std::string record = perfect_record();
  const std::string expected = runner_board(record, kWinClock, before);
  ASSERT_NE(expected.find("\"Ada\",40000"), std::string::npos) << "not the perfect score:\n" << expected;
  const Started game = start_game(c);
  run.advance(1);
  auto res = c.Post("/api/result", result_body(game.session, record), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 425) << res->body;
  const std::string why = string_member(res->body, "error");
  EXPECT_TRUE(why.ends_with("its result came after 1 s") || why.ends_with("its result came after 2 s")) << why;
  // The game waits for its tones up to the golden's last one: its time said is at least that.
  const double tones_end = last_waited_tone_end("win");
  ASSERT_GT(tones_end, 40.0);
  const std::size_t takes = why.find("this game takes ");
  ASSERT_NE(takes, std::string::npos) << why;
  EXPECT_GE(std::stoi(why.substr(takes + 16)), static_cast<int>(tones_end)) << why;
  EXPECT_EQ(read_text(board()), before);
  // Thirty seconds, and the few of the network's slack, are still sooner than forty.
  run.advance(29);
  res = c.Post("/api/result", result_body(game.session, record), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 425) << res->body;
  EXPECT_EQ(read_text(board()), before);

  run.advance(kAGamesTime);
  res = c.Post("/api/result", result_body(game.session, record), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(member(res->body, "place"), "1");
  EXPECT_EQ(read_text(board()), expected);
}

// Games in a row over HTTP: every one placed once, and still known as placed after a restart.
TEST_F(ClassServerTest, GamesInARowStayPlacedAfterARestart) {
  std::vector<std::string> sessions;
  {
    ClassServerRun run(board(), [&](ServerConfig& c) {
      c.fixed_clock = kWinClock;
      c.limits.per_address_per_minute = 0;
    });
    httplib::Client c = run.client();
    // As many as the board's empty places: each of them places the same winnings.
    for (int i = 0; i < 16; ++i) sessions.push_back(start_game(c).session);
    run.advance(kAGamesTime);
    for (const std::string& session : sessions) {
      const auto res = c.Post("/api/result", result_body(session, golden("win/keys")), "application/json");
      ASSERT_TRUE(res);
      ASSERT_EQ(res->status, 200) << res->body;
    }
  }
  const std::string after = read_text(board());
  ClassServerRun again(board());
  again.advance(kAGamesTime);
  httplib::Client c = again.client();
  for (const std::string& session : sessions) {
    const auto res = c.Post("/api/result", result_body(session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 409) << res->body;
  }
  EXPECT_EQ(read_text(board()), after);
}

// A kill after the journal took a game and before its record's line: sent again after the
// restart, the result is not placed a second time.
TEST_F(ClassServerTest, AGameTheJournalTookIsNotPlacedTwiceAfterARestart) {
  std::string session;
  {
    ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
    httplib::Client c = run.client();
    session = start_game(c).session;
    run.advance(kAGamesTime);
    const auto res = c.Post("/api/result", result_body(session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }
  const std::string after = read_text(board());
  write_text_file(board().string() + ".class-placed", "");  // the record's line never written
  ClassServerRun again(board());
  again.advance(kAGamesTime);
  httplib::Client c = again.client();
  const auto res = c.Post("/api/result", result_body(session, golden("win/keys")), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 409) << res->body;
  EXPECT_EQ(read_text(board()), after);
  EXPECT_NE(read_text(board().string() + ".class-placed").find(session.substr(0, session.find('.'))), std::string::npos)
      << "the record is mended from the journal";
}

// A record that cannot be written: the result is not answered as placed, and sent again it is
// not placed twice.
TEST_F(ClassServerTest, AResultWhoseGameCannotBeNotedIsNotAnsweredPlaced) {
  ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
  httplib::Client c = run.client();
  const Started game = start_game(c);
  run.advance(kAGamesTime);
  // Earlier games fill the record past the board's size; then no file of this process may grow
  // much past the board's size: the board's new file fits, the record's next line does not.
  for (int i = 0; i < 12; ++i) {
    const Started earlier = start_game(c);
    run.advance(60);  // the golden game takes some forty seconds
    const auto res = c.Post("/api/result", result_body(earlier.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
  }
  const std::uintmax_t board_size = fs::file_size(board());
  ASSERT_GT(fs::file_size(board().string() + ".class-placed"), board_size);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  ::getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit tight = old_limit;
  tight.rlim_cur = board_size + 64;  // a board with one more name fits
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 503) << res->body;
  EXPECT_NE(string_member(res->body, "error").find("could not be noted"), std::string::npos) << res->body;
  const std::string after = read_text(board());
  const auto again = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 409) << again->body;
  EXPECT_EQ(read_text(board()), after) << "placed twice";
}

// The open-games file of an older server is not read: whatever stands under its name, the
// server starts and places games.
TEST_F(ClassServerTest, AnOlderServersOpenGamesFileStopsNothing) {
  const fs::path old = board().string() + ".class-sessions";
  const struct {
    const char* what;
    std::function<void()> make;
  } leftovers[] = {
      {"a file far past any data file's size",
       [&] { write_text_file(old, std::string(200 * 1024, 'x') + "\n" + std::string(32, 'a') + " 09:41:27 1 0\n"); }},
      {"a folder", [&] { fs::create_directory(old); }},
      {"a link to another account's file", [&] { fs::create_symlink("/etc/shadow", old); }},
      {"a file no one may read",
       [&] {
         write_text_file(old, "rubbish\n");
         fs::permissions(old, fs::perms::none);
       }},
  };
  for (const auto& k : leftovers) {
    fs::remove_all(old);
    k.make();
    ClassServerRun run(board(), [&](ServerConfig& c) { c.fixed_clock = kWinClock; });
    httplib::Client c = run.client();
    const Started game = start_game(c);
    run.advance(kAGamesTime);
    write_text_file(board(), golden("win/board-before"));
    const auto res = c.Post("/api/result", result_body(game.session, golden("win/keys")), "application/json");
    ASSERT_TRUE(res) << k.what;
    EXPECT_EQ(res->status, 200) << k.what << ": " << res->body;
    EXPECT_EQ(read_text(board()), golden("win/board-after")) << k.what;
  }
}

}  // namespace
}  // namespace morbi::test
