// The window game with a class: keys handed over one at each wait and recorded in the key-script
// form, each game's result sent at its save (or at its closing menu when it saved none) and
// placed by the server; one the server missed kept in the player's folder and placed at the next
// start.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "class/results_journal.h"
#include "console/key_names.h"
#include "hosts/class/class_play.h"
#include "hosts/script/script_host.h"
#include "tests/class/class_fixture.h"
#include "tests/class/class_play_rig.h"
#include "tests/class/runner_play.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

ScriptOptions script_for(const std::string& keys) {
  ScriptOptions options;
  options.keys = parse_key_script(keys);
  options.places.picture_dirs = {asset_dir()};
  return options;
}

TEST(ClassPlay, EveryKeyOfTheScriptFormHasItsWord) {
  // Every key the key script can name, and the accented letters of the name entry.
  const std::vector<std::string> keys = parse_key_script(
      "<Enter> <Backspace> <Esc> <Tab> <Space> <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del> "
      "<F1> <F2> <F3> <F4> <F5> <F6> <F7> <F8> <F9> <F10> a Z 0 9 - + . , < > ò è à ù ì é Ç ñ ß");
  std::string words;
  for (const std::string& key : keys) {
    const std::string word = key_script_word(key);
    ASSERT_FALSE(word.empty()) << "no word for a key of the script";
    words += word + " ";
  }
  EXPECT_EQ(parse_key_script(words), keys) << words;
}

TEST(ClassPlay, AWindowGameIsPlacedAsTheGoldenGame) {
  TempFolder dir;
  write_text_file(dir.path() / "graduor", golden("win/board-before"));
  ClassServerRun run(dir.path() / "graduor", [](classroom::ServerConfig& c) { c.fixed_clock = "09:41:27"; });
  const classroom::ClassGame game = classroom::join_class("http://127.0.0.1:" + std::to_string(run.port()) + "/");
  EXPECT_EQ(game.clock, "09:41:27");
  EXPECT_EQ(game.board, golden("win/board-before"));
  run.advance(kAGamesTime);  // the script host plays the game's time at once
  ScriptHost inner(script_for(golden("win/keys")));
  classroom::ClassPlayHost host(inner, game);
  EXPECT_EQ(play_with_class(host), "");
  EXPECT_EQ(parse_key_script(host.record()), parse_key_script(golden("win/keys")));
  EXPECT_EQ(read_text(dir.path() / "graduor"), golden("win/board-after"));
}

bool any_report_has(const ScriptHost& host, const std::string& words) {
  for (const std::string& line : host.reports())
    if (line.find(words) != std::string::npos) return true;
  return false;
}

// The script host, with the class server's clock kept at least as far on as the game's own: the
// server times each game from its start, and the script plays a game's minutes at once.
class ServerTimedHost : public ScriptHost {
 public:
  ServerTimedHost(ScriptOptions options, ClassServerRun& run) : ScriptHost(std::move(options)), run_(run) {}
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override {
    ScriptHost::wait(screen, keys, deadline_s, reason);
    const auto on = static_cast<std::int64_t>(now_s()) + 1;
    run_.advance(on - advanced_);
    advanced_ = on;
  }

 private:
  ClassServerRun& run_;
  std::int64_t advanced_ = 0;
};

// Both answers of each test right (1), one of them wrong (0) or both wrong (-1), by the truths
// the replay runner gives for the game the record is at.
Plan plan_by_truths(const std::string& record, const std::string& board, std::size_t game,
                    const std::array<int, 4>& rightness, const std::array<int, 4>& stakes) {
  Plan probe;
  probe.stakes = {1, 1, 1, 1};
  const RunnerPlay play = runner_play(record + game_keys(probe), board);
  EXPECT_EQ(play.verdicts.size(), 4 * (game + 1));
  Plan plan;
  for (std::size_t t = 0; t < 4 && 4 * game + t < play.verdicts.size(); ++t) {
    const std::string& truths = play.verdicts[4 * game + t].truths;  // "0,1"
    const std::array<int, 2> right{truths[0] - '0', truths[2] - '0'};
    plan.sides[t] = right;
    if (rightness[t] <= 0) plan.sides[t][0] = 1 - right[0];
    if (rightness[t] < 0) plan.sides[t][1] = 1 - right[1];
    plan.stakes[t] = stakes[t];
  }
  return plan;
}

// The golden game up to its closing menu, then play again (S), in the key script's words.
std::string golden_game_then_play_again() {
  std::vector<std::string> golden_keys = parse_key_script(golden("win/keys"));
  golden_keys.resize(golden_keys.size() - 8);  // its menu's four answers
  std::string record;
  for (const std::string& key : golden_keys) record += key_script_word(key) + " ";
  return record + "S <Enter> ";
}

// A run of three games in the window, the second and third by play again: one won (the golden
// game), one at exactly 0, one lost. Each is a game of the server's own, posted at its save or,
// when it saved nothing, at its closing menu; the journal holds the three with the winnings an
// independent replay of the record gives, and the class board is the one that replay leaves.
TEST(ClassPlay, EveryGameOfAWindowRunIsPostedAndCounted) {
  const std::string before = golden("win/board-before");
  const std::string clock = "09:41:27";
  std::string record = golden_game_then_play_again();
  record += game_keys(plan_by_truths(record, before, 1, {1, 0, 1, 0}, {4000, 4000, 7, 7}));
  record += to_the_menu(record, before, clock) + " S <Enter> ";
  record += game_keys(plan_by_truths(record, before, 2, {-1, -1, -1, -1}, {1000, 1000, 1000, 1000}));
  record += to_the_menu(record, before, clock) + " N <Enter> N <Enter> N <Enter> N <Enter>";
  const RunnerPlay expected = runner_play(record, before, clock);
  ASSERT_EQ(expected.verdicts.size(), 12u);
  ASSERT_GT(expected.verdicts[3].winnings, 0);
  ASSERT_EQ(expected.verdicts[7].winnings, 0);
  ASSERT_LT(expected.verdicts[11].winnings, 0);

  TempFolder dir;
  TempFolder own;
  write_text_file(dir.path() / "graduor", before);
  {
    ClassServerRun run(dir.path() / "graduor", [&](classroom::ServerConfig& c) { c.fixed_clock = clock; });
    ScriptOptions options = script_for(record);
    options.places.own_dir = own.path();
    ServerTimedHost inner(options, run);
    {
      classroom::ClassPlayHost host(inner, classroom::join_class("http://127.0.0.1:" + std::to_string(run.port())));
      EXPECT_EQ(play_with_class(host), "");
      EXPECT_EQ(parse_key_script(host.record()), parse_key_script(record));
    }
    // Each game's fate told on stderr, once the last one's answer has come.
    for (const char* told : {"the result of game 1 is on the class board", "the result of game 2 is ",
                             "the result of game 3 is counted for the class"})
      EXPECT_TRUE(any_report_has(inner, told)) << told;
  }
  EXPECT_TRUE(kept_class_results(own.path()).empty()) << "a result was kept though the server took every one";
  classroom::ResultsJournal journal(dir.path() / "graduor", 1 << 20);
  ASSERT_EQ(journal.load(), "");
  const std::vector<classroom::JournalRow> rows = journal.rows();
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t g = 0; g < 3; ++g) {
    SCOPED_TRACE("game " + std::to_string(g + 1));
    EXPECT_EQ(rows[g].game, static_cast<int>(g + 1));
    EXPECT_EQ(rows[g].name, "Ada");
    EXPECT_FLOAT_EQ(rows[g].winnings, static_cast<float>(expected.verdicts[4 * g + 3].winnings));
  }
  EXPECT_EQ(read_text(dir.path() / "graduor"), runner_board(record, clock, before));
}

// A server that keeps refusing the next game's start for now (here: one start a minute from
// this address) does not hold the window's save of that game: it waits as long as a save may,
// then the game goes on with its result kept and said so.
TEST(ClassPlay, ASaveWaitsForTheNextGamesStartOnlyAsLongAsASaveMay) {
  const std::string before = golden("win/board-before");
  const std::string clock = "09:41:27";
  std::string record = golden_game_then_play_again();
  // The second game wins every test, so its save sends a result for the board.
  record += game_keys(plan_by_truths(record, before, 1, {1, 1, 1, 1}, {1000, 1000, 1000, 1000}));
  record += to_the_menu(record, before, clock) + " N <Enter> N <Enter> N <Enter> N <Enter>";

  TempFolder dir;
  TempFolder own;
  write_text_file(dir.path() / "graduor", before);
  ClassServerRun run(dir.path() / "graduor", [&](classroom::ServerConfig& c) {
    c.fixed_clock = clock;
    c.limits.per_address_per_minute = 1;
  });
  ScriptOptions options = script_for(record);
  options.places.own_dir = own.path();
  ServerTimedHost inner(options, run);
  classroom::ExchangeLimits limits;
  limits.deadline = std::chrono::milliseconds(400);  // a save then waits 1.2 s at most
  const std::string url = "http://127.0.0.1:" + std::to_string(run.port());
  const auto began = std::chrono::steady_clock::now();
  {
    classroom::ClassPlayHost host(inner, classroom::join_class(url, limits), limits);
    play_with_class(host);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(60)) << "the save was held";
  EXPECT_TRUE(any_report_has(inner, "gave no answer within 1200 ms")) << "the wait's end is not said";
  EXPECT_EQ(kept_class_results(own.path()).size(), 1u) << "the second game's result is not kept";
}

// A result whose server went away before it: kept, and at the next start with the same server
// placed when its game's time has passed, or refused and said so when its game's lifetime has.
TEST(ClassPlay, AResultTheServerMissedIsKeptAndSentAtTheNextStart) {
  struct Row {
    const char* name;
    std::int64_t later_s;  // on the server's clock, from the start to the next start
    const char* board_after;
    const char* told;
  };
  const Row rows[] = {
      {"the game's time passed", kAGamesTime, "win/board-after", " is on the class board at "},
      {"the game's lifetime passed", 5 * 3600, "win/board-before", "answers 410: this game was started too long ago"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder dir;
    TempFolder own;
    const fs::path board = dir.path() / "graduor";
    write_text_file(board, golden("win/board-before"));
    classroom::ClassGame game;
    int port = 0;
    {
      ClassServerRun run(board, [](classroom::ServerConfig& c) { c.fixed_clock = "09:41:27"; });
      port = run.port();
      game = classroom::join_class("http://127.0.0.1:" + std::to_string(port));
    }
    ScriptOptions options = script_for(golden("win/keys"));
    options.places.own_dir = own.path();
    {
      ScriptHost inner(options);
      classroom::ClassPlayHost host(inner, game);
      EXPECT_NE(play_with_class(host), "") << "the table does not say the result is not on the class board";
      EXPECT_TRUE(any_report_has(inner, "is kept in " + own.path().string())) << "stderr does not say where";
      EXPECT_FALSE(any_report_has(inner, "takes one result")) << "the result is said taken when it was not";
    }
    EXPECT_EQ(read_text(board), golden("win/board-before"));
    const std::vector<fs::path> kept = kept_class_results(own.path());
    ASSERT_EQ(kept.size(), 1u) << "the result not taken is not kept in the player's folder";
    EXPECT_EQ(fs::status(kept[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The record as the save found it: the golden game's keys but the table's and the closing menu's nine.
    std::vector<std::string> to_save = parse_key_script(golden("win/keys"));
    to_save.resize(to_save.size() - 9);
    EXPECT_EQ(parse_key_script(string_member(read_text(kept[0]), "keys")), to_save);

    // The next game with the same server sends it first; that game's own result is not needed for it.
    ClassServerRun back(board, [port](classroom::ServerConfig& c) { c.port = port; });
    back.advance(row.later_s);
    ScriptHost inner(options);
    {
      classroom::ClassPlayHost next(inner, classroom::join_class("http://127.0.0.1:" + std::to_string(port)));
      for (int i = 0; i < 200 && !kept_class_results(own.path()).empty(); ++i) {
        KeyBuffer keys;
        next.collect_keys(keys);  // the reports of the sending thread are told on the game's thread
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    EXPECT_EQ(read_text(board), golden(row.board_after));
    EXPECT_TRUE(kept_class_results(own.path()).empty()) << "the file of the answered result is still there";
    EXPECT_TRUE(any_report_has(inner, row.told)) << "stderr does not say what became of the kept result";
  }
}

}  // namespace
}  // namespace morbi::test
