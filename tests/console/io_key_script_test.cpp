// Key scripts as tests and the replay runner write them, and the text dumps of the screen.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "console/cp437.h"
#include "console/item_file.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Key scripts are turned into key strings, screens into text, and a scripted console run into
// files, and each result is compared with literal expectations. An ordinary key is one CP437 byte,
// while an extended key is a zero byte followed by its scan code, which is what this helper
// builds. The dump tests print through a rig's console and read back rows in UTF-8. The host tests
// drive a Console over a ScriptHost, where each wait for a key takes the next one from the script
// and throws when none is left.
std::string ext(char scan) { return std::string(1, '\0') + scan; }

// White space only separates tokens, so a blank has to be written <Space>. Angle brackets count as
// a key name only when they enclose one: "<", "<>" and "1<2" give their plain characters. Names
// ignore case, and the UTF-8 letters of "giù è" come out as the single bytes 0x97 and 0x8A.
TEST(KeyScript, TokensBecomeTheKeysThePlayerWouldPress) {
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"<Enter>", {"\r"}},
      {"Mario <Enter>", {"M", "a", "r", "i", "o", "\r"}},
      {"  a\n\tb  ", {"a", "b"}},
      {"<Backspace> <Esc> <Tab> <Space>", {"\b", "\x1b", "\t", " "}},
      {"<F1> <F10>", {ext(59), ext(68)}},
      {"<Up> <Down> <Left> <Right>", {ext('H'), ext('P'), ext('K'), ext('M')}},
      {"<Home> <End> <PgUp> <PgDn> <Ins> <Del>", {ext('G'), ext('O'), ext('I'), ext('Q'), ext('R'), ext('S')}},
      {"<enter>", {"\r"}},
      {"giù è", {"g", "i", "\x97", "\x8a"}},
      {"< <> 1<2", {"<", "<", ">", "1", "<", "2"}},
      {"", {}},
  };
  for (const auto& [script, keys] : cases) EXPECT_EQ(parse_key_script(script), keys) << script;
}

TEST(KeyScript, UnknownKeyNameIsRefusedByName) {
  // The exception is caught by hand because its text matters too: it must quote the mistyped name
  // so the script's writer can find it.
  try {
    parse_key_script("a <Entr> b");
    ADD_FAILURE() << "<Entr> was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("<Entr>"), std::string::npos) << e.what();
  }
  EXPECT_THROW(parse_key_script("\xE2\x82\xAC"), std::invalid_argument) << "the euro sign has no CP437 key";
  EXPECT_THROW(parse_key_script("\xC3"), std::invalid_argument) << "broken UTF-8";
}

// Printing starts at row 2, column 3, so the row has 2 blanks, 3 letters and 75 blanks, 80 cells
// in all. The string is longer than 80 bytes because "ù" takes two in UTF-8.
TEST(TextDump, RowsAreAsWideAsTheScreen) {
  test::Rig rig;
  rig.con.set_width(80);
  rig.con.locate(2, 3);
  rig.con.print(to_cp437("più"));
  const std::string dump = text_dump(rig.con.adapter());
  std::vector<std::string> rows;
  // Only text ended by a line feed counts as a row, so the total of 25 also shows that the last
  // row has its line end.
  for (std::size_t start = 0, end; (end = dump.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(dump.substr(start, end - start));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], std::string(80, ' '));
  EXPECT_EQ(rows[1], "  più" + std::string(75, ' '));
}

TEST(TextDump, GraphicsScreenShowsPrintedCellsAndBlanksElsewhere) {
  test::Rig rig;
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.locate(25, 40);
  rig.con.print("?");
  EXPECT_EQ(rig.row(1), std::string(40, ' '));
  EXPECT_EQ(rig.row(25), std::string(39, ' ') + "?");
}

// The dump of a graphics screen keeps a character while its glyph is still on the screen: what
// a box, a sprite, a fill or a loaded picture paints over it is gone, a thin mark beside it is not.
TEST(TextDump, GraphicsScreenForgetsTheCharactersThatAreCoveredAndKeepsTheOthers) {
  // A case must leave row 12 blank except for the "x", since the whole row is compared afterwards.
  // The two fills start at the same point and differ only in the border colour: with 3, the colour
  // of the text, the ink stops the paint and stays, and with 1 the ink is painted over.
  const struct {
    const char* what;
    std::function<void(Console&)> draw;  // over "x" printed at row 12, column 20 (x 152-159, y 88-95)
    bool kept;
  } cases[] = {
      {"a box in the background colour over it", [](Console& c) { c.filled_box(150, 86, 162, 97, 0); }, false},
      {"a box in the text's colour over it", [](Console& c) { c.filled_box(150, 86, 162, 97, 3); }, false},
      {"a box over its lower half", [](Console& c) { c.filled_box(152, 92, 159, 95, 2); }, false},
      {"a box over the next cell only", [](Console& c) { c.filled_box(160, 88, 167, 95, 0); }, true},
      {"a hat over it in its blank top row", [](Console& c) { c.line(153, 88, 157, 88, 3); }, true},
      {"a line in another colour across it", [](Console& c) { c.line(150, 91, 162, 91, 1); }, true},
      {"a sprite placed over it with XOR",
       [](Console& c) {
         // The block is drawn in the top left corner, well above row 12, just to be captured.
         // Placed at (151, 87), its 10 by 10 pixels reach (160, 96) and so cover the whole
         // character cell.
         c.filled_box(0, 0, 9, 9, 1);
         const SpriteImage block = c.capture(0, 0, 9, 9);
         c.place(151, 87, block, Placement::Xor);
       },
       false},
      {"a fill around it up to its ink", [](Console& c) { c.fill(160, 90, 2, 3); }, true},
      {"a fill that paints over its ink", [](Console& c) { c.fill(160, 90, 2, 1); }, false},
      {"a blank picture loaded over the screen",
       [](Console& c) {
         ScreenImage blank;
         blank.bytes.assign(kGraphicsBytes, 0);
         c.load_screen(blank, 0);
       },
       false},
  };
  for (const auto& k : cases) {
    test::Rig rig;
    rig.con.screen_mode(ScreenMode::Graphics);
    // Cells are 8 by 8 pixels and counted from 1, so column 20 starts at x = 19 * 8 = 152 and row
    // 12 at y = 11 * 8 = 88. The coordinates in the cases depend on this position.
    rig.con.locate(12, 20);
    rig.con.print("x");
    k.draw(rig.con);
    EXPECT_EQ(rig.row(12), std::string(19, ' ') + (k.kept ? "x" : " ") + std::string(20, ' ')) << k.what;
  }
}

TEST(ScriptHost, RecordsFramesAndTonesInTheOutputFolder) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  // Anything already there is removed first, so the existence checks below cannot be met by old
  // files.
  const auto out = std::filesystem::temp_directory_path() / ("morbi-io-out-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  {
    ScriptOptions options;
    options.keys = {"a"};
    options.out_dir = out;
    ScriptHost host(options);
    Console con(host);
    con.print("Ciao");
    con.tone(440, 9.1f);
    con.wait_key();
    // The script holds one key, so the second wait fails, yet it still counts as an input wait and
    // leaves its own frame, 0002.
    EXPECT_THROW(con.wait_key(), ScriptExhausted);
    EXPECT_EQ(host.input_waits(), 2);
    EXPECT_TRUE(host.tones().empty()) << "a run not asked to keep its tones holds them in memory";
  }
  for (const char* name : {"0001.png", "0001.txt", "0002.png", "0002.txt", "tones.txt"})
    EXPECT_TRUE(std::filesystem::exists(out / name)) << name << " was not written";
  std::string error;
  // The tone's length is written in ticks, as passed to tone(), not in seconds. The files are read
  // after the inner block has ended, when the console and the host are already destroyed.
  EXPECT_EQ(platform::read_file(out / "tones.txt", &error).value_or(""), "0.0000 440 9.100 MF\n");
  EXPECT_EQ(platform::read_file(out / "0002.txt", &error).value_or("").substr(0, 5), "Ciao ");
  std::filesystem::remove_all(out);
}

TEST(ScriptHost, KeepsTonesOnlyWhenAsked) {
  for (const bool keep : {false, true}) {
    ScriptOptions options;
    options.keep_tones = keep;
    ScriptHost host(options);
    Console con(host);
    // The console is in foreground mode here, so each tone moves the scripted clock on and the
    // loop need not take real time.
    for (int k = 0; k < 1000; ++k) con.tone(440, 1);
    EXPECT_EQ(host.tones().size(), keep ? 1000u : 0u) << "keep_tones = " << keep;
  }
}

TEST(ScriptHost, TimestampIsTheDateAndTheClockDigits) {
  ScriptOptions options;
  options.clock = "10:20:30";
  options.date = "20260105";
  ScriptHost host(options);
  EXPECT_EQ(host.timestamp(), "20260105-102030");
}

}  // namespace
}  // namespace morbi
