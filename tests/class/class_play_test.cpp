// The window game with a class: keys handed over one at each wait and recorded in the key-script
// form, the result sent at the save and placed by the server, kept and sent again while the
// server is away.
#include <gtest/gtest.h>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "hosts/class/class_play.h"
#include "hosts/script/script_host.h"
#include "tests/class/class_fixture.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

// Plays the script host's keys through the class host until they run out or the game ends; the
// table's failed-save line, "" when the save went through.
std::string play_with_class(classroom::ClassPlayHost& host) {
  Console con(host);
  Program p(con);
  try {
    program_entry(p);
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnd&) {}
  return p.ranking.file_warning;
}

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
    const std::string word = classroom::key_script_word(key);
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

TEST(ClassPlay, AResultTheServerMissedIsSentAgainWhenItIsBack) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  write_text_file(board, golden("win/board-before"));
  classroom::ClassGame game;
  int port = 0;
  {
    ClassServerRun run(board, [](classroom::ServerConfig& c) { c.fixed_clock = "09:41:27"; });
    port = run.port();
    game = classroom::join_class("http://127.0.0.1:" + std::to_string(port));
  }
  ScriptHost inner(script_for(golden("win/keys")));
  auto host = std::make_unique<classroom::ClassPlayHost>(inner, game);
  EXPECT_NE(play_with_class(*host), "") << "the table does not say the result is not on the class board yet";
  EXPECT_EQ(read_text(board), golden("win/board-before"));
  ClassServerRun back(board, [port](classroom::ServerConfig& c) { c.port = port; });
  back.advance(kAGamesTime);
  host.reset();  // waits for the result to be sent again
  EXPECT_EQ(read_text(board), golden("win/board-after")) << "the kept result was not placed when the server came back";
}

}  // namespace
}  // namespace morbi::test
