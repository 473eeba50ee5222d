// The window game with a class: keys handed over one at each wait and recorded in the key-script
// form, the result sent at the save and placed by the server; one the server missed kept in the
// player's folder and placed at the next start.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "console/key_names.h"
#include "hosts/class/class_play.h"
#include "hosts/script/script_host.h"
#include "tests/class/class_fixture.h"
#include "tests/class/class_play_rig.h"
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
