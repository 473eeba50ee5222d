// The leaderboard file: its exact records, the round trip, and the mends that keep a player's
// history when the file is missing, damaged, unreadable or cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "hosts/script/script_host.h"
#include "ranking/leaderboard.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

// Path of the board in the rig's own folder, under the name the games in this file use unless a
// test sets leaderboard.file itself, as the failed-save test does.
fs::path board_file(const Rig& rig) { return rig.dir() / "graduor"; }

// Checks the places from the zero-based index from to the end of the board for the seven blanks
// and 0 points a reset leaves. Callers pass the number of records they expect to be kept: from = 3
// checks places 4 to 20.
void expect_reset_entries(const Leaderboard& board, std::size_t from = 0) {
  for (std::size_t i = from; i < board.entries.size(); ++i) {
    EXPECT_EQ(board.entries[i].name, "       ") << "place " << i + 1;
    EXPECT_EQ(board.entries[i].points, 0) << "place " << i + 1;
  }
}

// Loads the board and returns just what was reported during this load. The number of reports is
// taken before the call, so messages from earlier loads or saves in the same rig do not count, and
// an empty string means this load had nothing to say.
std::string load_reporting(Rig& rig) {
  const std::size_t reported_from = rig.host.reports().size();
  load_leaderboard(rig.p.con, rig.p.leaderboard);
  return reports_since(rig.host, reported_from);
}

TEST(LeaderboardFile, AWinnerOverAnEmptyBoardIsWrittenFirstAsPlainDigits) {
  Rig rig;
  write_bytes(board_file(rig), repeat(kResetRecord, 20));
  load_leaderboard(rig.p.con, rig.p.leaderboard);
  rig.p.game.player_name = "Mario";
  // 2500 beats the blank entries of 0 points, so the result goes to place 1 and the blanks move
  // down by one. The last blank drops off, which is why 19 reset records are expected after Mario
  // and not 20.
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 2500), 1);
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  EXPECT_EQ(file_bytes(board_file(rig)), "\"Mario\",2500\r\n" + repeat(kResetRecord, 19));
}

// Fifteen values go out in one save and come back in a second rig, so what is compared can only
// have come through the file. The points are not in falling order, so the test also needs the load
// to leave the records in file order.
TEST(LeaderboardFile, SavedPointsReadBackBitForBit) {
  const struct {
    float points;
    const char* text;  // the form in the file, where it matters
  } cases[] = {
      {2500, "2500"},  {-1, "-1"},          {0.5f, ".5"},           {-0.25f, "-.25"},
      {0.1f, ".1"},    {40000, "40000"},    {1234.5677f, ""},       {0.001f, ""},
      {39999.99f, ""}, {1e-7f, ""},         {16777216, "16777216"}, {-37.125f, "-37.125"},
      {0, "0"},        {3e8f, "300000000"}, {0.3333333f, ""},
  };
  Rig rig;
  // The names alternate between one with blanks at both ends and one with a byte outside ASCII.
  // The comparison of names below therefore fails if saving or loading trims a name or changes its
  // bytes.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    rig.p.leaderboard.records.entries[i] = {i % 2 ? "  Ann a  " : "Zo\x89", cases[i].points};
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  const std::string bytes = file_bytes(board_file(rig));

  Rig again;
  write_bytes(board_file(again), bytes);
  EXPECT_EQ(load_reporting(again), "") << "a file the game wrote is reported as damaged";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].points);
    // Comparing the bits is stricter than comparing the floats: it also tells 0 from -0, and it
    // shows the smallest rounding error in a value such as 0.3333333f.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(again.p.leaderboard.records.entries[i].points),
              std::bit_cast<std::uint32_t>(cases[i].points));
    EXPECT_EQ(again.p.leaderboard.records.entries[i].name, rig.p.leaderboard.records.entries[i].name);
    // An empty text means that only the round trip matters for this value. The pattern runs from
    // the name's closing quote to the line end, so "0" is not found by mistake in the tail of
    // "2500".
    if (*cases[i].text) {
      EXPECT_NE(bytes.find("\"," + std::string(cases[i].text) + "\r\n"), std::string::npos)
          << "points not written as " << cases[i].text;
    }
  }
}

TEST(LeaderboardFile, AResetFileGivesTwentyEmptyEntriesAtTheNextStart) {
  Rig rig;
  rig.p.leaderboard.records = board_of(700);
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  reset_leaderboard_file(rig.p.con, rig.p.leaderboard);
  EXPECT_EQ(file_bytes(board_file(rig)), repeat(kResetRecord, 20));
  EXPECT_EQ(rig.p.leaderboard.records.entries[0].points, 700) << "the reset changed the board in memory";

  Rig next;
  fs::copy_file(board_file(rig), board_file(next));
  // The second game starts from a board of 5 points each, so the blank entries checked below must
  // come from the file and not from a board that was blank already.
  next.p.leaderboard.records = board_of(5);
  load_leaderboard(next.p.con, next.p.leaderboard);
  expect_reset_entries(next.p.leaderboard.records);
}

// A missing file counts as a first start, not as damage: the load reports nothing, leaves a blank
// board, and the save that follows may create the file.
TEST(LeaderboardFile, AMissingFileStartsEmptyAndTheFirstSaveCreatesIt) {
  Rig rig;
  EXPECT_EQ(load_reporting(rig), "");
  expect_reset_entries(rig.p.leaderboard.records);
  rig.p.game.player_name = "Mario";
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 10), 1);
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  EXPECT_EQ(file_bytes(board_file(rig)), "\"Mario\",10\r\n" + repeat(kResetRecord, 19));
}

TEST(LeaderboardFile, ReadsLineFeedsBlanksAndCommasInsideNames) {
  Rig rig;
  // Three records in forms a save does not write: a comma inside the quotes, blanks around the
  // fields, and points without a leading zero after a minus sign. The line ends mix LF with CR LF.
  std::string bytes = "\"Rossi, Anna\",900\n  \"Bea\" , 800 \r\n\"Carlo\",-.5\n";
  // Fills the file up to twenty records, since a shorter one is reported as damaged and would hide
  // what this test looks at.
  for (int i = 4; i <= 20; ++i) bytes += "\"       \",0\n";
  write_bytes(board_file(rig), bytes);
  EXPECT_EQ(load_reporting(rig), "") << "a readable file was reported as damaged";
  EXPECT_EQ(rig.p.leaderboard.records.entries[0].name, "Rossi, Anna");
  EXPECT_EQ(rig.p.leaderboard.records.entries[0].points, 900);
  EXPECT_EQ(rig.p.leaderboard.records.entries[1].name, "Bea");
  EXPECT_EQ(rig.p.leaderboard.records.entries[1].points, 800);
  EXPECT_EQ(rig.p.leaderboard.records.entries[2].points, -0.5f);
  expect_reset_entries(rig.p.leaderboard.records, 3);
  EXPECT_TRUE(rig.p.leaderboard.file_writable);
  EXPECT_FALSE(fs::exists(rig.dir() / "graduor.bad-20261222-120000")) << "a good file was copied aside";
}

TEST(LeaderboardFile, ADamagedFileIsCopiedAsideAndItsGoodRecordsKeptInOrder) {
  const struct {
    const char* what;
    std::string bytes;
    // The records expected at the top of the board, in file order; the places after them must be
    // blank.
    std::vector<std::pair<std::string, float>> kept;
    const char* named;  // what the message must name
  } cases[] = {
      {"a line that is no record",
       "\"A\",30\r\n\"B\",20\r\nrubbish\r\n\"C\",10\r\n" + repeat(kResetRecord, 16),
       {{"A", 30}, {"B", 20}, {"C", 10}},
       "line 3"},
      {"points that are no number", "\"A\",30\r\n\"B\",lots\r\n" + repeat(kResetRecord, 18), {{"A", 30}}, "line 2"},
      {"a short file", "\"A\",30\r\n\"B\",20\r\n", {{"A", 30}, {"B", 20}}, "2 of the 20"},
      {"an empty file", "", {}, "0 of the 20"},
      {"more than twenty records", repeat("\"A\",5\r\n", 21), std::vector<std::pair<std::string, float>>(20, {"A", 5}),
       "more than 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    write_bytes(board_file(rig), c.bytes);
    // Takes the name the new copy would get first. The stamp is the same throughout these tests,
    // so the load has to go on to the suffix "-1" and leave this file alone.
    write_bytes(rig.dir() / "graduor.bad-20261222-120000", "an older copy");
    const std::string message = load_reporting(rig);

    const fs::path copy = rig.dir() / "graduor.bad-20261222-120000-1";
    EXPECT_EQ(file_bytes(copy), c.bytes) << "the damaged file was not copied aside whole";
    EXPECT_EQ(file_bytes(rig.dir() / "graduor.bad-20261222-120000"), "an older copy")
        << "an older copy was overwritten";
    EXPECT_FALSE(message.empty()) << "nothing was reported";
    // One line break means one line in the log, however much is wrong with the file.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(board_file(rig).string()), std::string::npos) << message;
    EXPECT_NE(message.find(copy.string()), std::string::npos) << message;
    EXPECT_NE(message.find(c.named), std::string::npos) << message;

    for (std::size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(rig.p.leaderboard.records.entries[i].name, c.kept[i].first) << "place " << i + 1;
      EXPECT_EQ(rig.p.leaderboard.records.entries[i].points, c.kept[i].second) << "place " << i + 1;
    }
    // With 21 records in the file the first 20 fill the board, so from is 20 here and no place is
    // left to check.
    expect_reset_entries(rig.p.leaderboard.records, c.kept.size());
    EXPECT_TRUE(rig.p.leaderboard.file_writable) << "with a copy made, the game may save again";
  }
}

// The load cannot read the bytes, so it leaves file_writable false. From then on both the save and
// the reset must refuse to touch the path, while results can still be placed on the board in
// memory.
TEST(LeaderboardFile, AnUnreadableFileIsNeverWrittenOver) {
  // Permission bits do not stop root from reading, so a folder stands in for an unreadable file.
  Rig rig;
  fs::create_directory(board_file(rig));
  write_bytes(board_file(rig) / "inside", "kept");
  const std::string message = load_reporting(rig);
  EXPECT_FALSE(message.empty()) << "nothing was reported";
  EXPECT_NE(message.find(board_file(rig).string()), std::string::npos) << message;
  expect_reset_entries(rig.p.leaderboard.records);
  EXPECT_FALSE(rig.p.leaderboard.file_writable);

  rig.p.game.player_name = "Mario";
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 100), 1);
  // Taken after the load, so that its message is not counted with the two expected below, one from
  // the save and one from the reset.
  const std::size_t reported_from_2 = rig.host.reports().size();
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  reset_leaderboard_file(rig.p.con, rig.p.leaderboard);
  const std::string save_message = reports_since(rig.host, reported_from_2);
  EXPECT_EQ(std::count(save_message.begin(), save_message.end(), '\n'), 2) << save_message;
  EXPECT_TRUE(fs::is_directory(board_file(rig)));
  EXPECT_EQ(file_bytes(board_file(rig) / "inside"), "kept");
  EXPECT_EQ(rig.p.leaderboard.records.entries[0].name, "Mario") << "the board in memory was lost";
}

TEST(LeaderboardFile, AFailedSaveIsReportedAndKeepsTheOldFile) {
  // A name as long as a folder entry may be leaves no room for the save's temporary file beside
  // it, which makes the save fail even for root.
  Rig rig;
  // Common Linux file systems allow 255 bytes in a name. The board's 250 fit, but ".tmp-" alone
  // uses up the other five before the host, the process id and the random part are added. The name
  // must be set before the load, which reads the same file.
  rig.p.leaderboard.file = std::string(250, 'g');
  const fs::path path = rig.dir() / rig.p.leaderboard.file;
  const std::string old = "\"Old\",1\r\n" + repeat(kResetRecord, 19);
  write_bytes(path, old);
  load_leaderboard(rig.p.con, rig.p.leaderboard);
  rig.p.game.player_name = "Mario";
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 100), 1);
  const std::size_t reported_from_3 = rig.host.reports().size();
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  const std::string message = reports_since(rig.host, reported_from_3);
  EXPECT_FALSE(message.empty()) << "nothing was reported";
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(file_bytes(path), old) << "a failed save damaged the old file";
}

// LF, CR LF and CR alone all end a line, even mixed in one file, and a byte-order mark is skipped
// only at the very start. A quote inside a name spoils its record, whether the name is quoted or
// not, so no such name reaches the board.
TEST(LeaderboardFile, HandEditedFilesAreReadAsTheirAuthorMeantThem) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string bytes;
    std::string first_name;
    const char* damage;  // what the message names, or "" when the file is whole
  } cases[] = {
      {"a byte-order mark", bom + "\"Mario\",100\r\n" + repeat(kResetRecord, 19), "Mario", ""},
      {"line ends of CR alone", "\"Mario\",100\r" + repeat("\"       \",0\r", 19), "Mario", ""},
      {"CR, LF and CR LF mixed", "\"Mario\",100\r\"A\",5\n\"B\",4\r\n" + repeat(kResetRecord, 17), "Mario", ""},
      {"a mark and CR alone", bom + repeat("\"Zoe\",1\r", 20), "Zoe", ""},
      {"a quote inside a quoted name", "\"Mario\",100\r\n\"Ann\"a\",5\r\n" + repeat(kResetRecord, 18), "Mario",
       "line 2"},
      {"a quote inside an unquoted name", "Ann\"a,5\r\n" + repeat(kResetRecord, 19), "       ", "line 1"},
      {"a mark not at the start", "\"Mario\",100\r\n" + bom + "\"A\",5\r\n" + repeat(kResetRecord, 18), "Mario",
       "line 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    write_bytes(rig.dir() / "graduor", c.bytes);
    const std::string message = load_reporting(rig);
    EXPECT_EQ(rig.p.leaderboard.records.entries[0].name, c.first_name);
    if (*c.damage) {
      EXPECT_NE(message.find(c.damage), std::string::npos) << message;
      EXPECT_EQ(file_bytes(rig.dir() / "graduor.bad-20261222-120000"), c.bytes) << "not copied aside";
    } else {
      EXPECT_EQ(message, "") << "a readable file was reported as damaged";
    }
    for (const LeaderboardEntry& e : rig.p.leaderboard.records.entries)
      EXPECT_EQ(e.name.find('"'), std::string::npos) << "a name with a quote was read: " << e.name;

    // Whatever was read is written so that it reads back the same.
    rig.p.game.player_name = "New";
    // The place differs from case to case, so just being placed is asked for: 50 comes second
    // after Mario's 100 but first before Zoe's 1.
    ASSERT_TRUE(place_score(rig.p.leaderboard, rig.p.game.player_name, 50));
    save_leaderboard(rig.p.con, rig.p.leaderboard);
    // A fresh rig reads a copy of the saved file, so the names compared below have gone through
    // the disk.
    Rig again;
    fs::copy_file(rig.dir() / "graduor", again.dir() / "graduor");
    EXPECT_EQ(load_reporting(again), "") << "a saved file reads back as damaged";
    for (std::size_t i = 0; i < 20; ++i)
      EXPECT_EQ(again.p.leaderboard.records.entries[i].name, rig.p.leaderboard.records.entries[i].name);
  }
}

TEST(LeaderboardFile, ADamagedFileIsCopiedAsideOnceOverManyStarts) {
  Rig rig;
  const std::string damaged = "\"A\",30\r\nrubbish\r\n";
  write_bytes(rig.dir() / "graduor", damaged);
  std::string last;
  // Each load stands for one start of the game. Loading does not mend the file on disk, so the
  // same damage is met four times: the first load makes the copy, and the later ones must find it
  // and name it again.
  for (int start = 0; start < 4; ++start) last = load_reporting(rig);
  // Counts by prefix, so a second copy with a suffix such as "-1" would be counted too.
  int copies = 0;
  for (const auto& entry : fs::directory_iterator(rig.dir()))
    copies += entry.path().filename().string().starts_with("graduor.bad-");
  EXPECT_EQ(copies, 1) << "the same damaged file was copied again at a later start";
  EXPECT_NE(last.find("graduor.bad-20261222-120000"), std::string::npos)
      << "the later start does not name the copy: " << last;
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << last;
  EXPECT_TRUE(rig.p.leaderboard.file_writable);
}

TEST(LeaderboardFile, AResetKeepsWhatItWipesBesideTheFile) {
  Rig rig;
  const std::string played = "\"Mario\",2500\r\n" + repeat(kResetRecord, 19);
  write_bytes(rig.dir() / "graduor", played);
  const std::size_t reported_from_5 = rig.host.reports().size();
  // No load comes before this reset, so the result it keeps has to be taken from the file and not
  // from the board in memory.
  reset_leaderboard_file(rig.p.con, rig.p.leaderboard);
  const std::string message = reports_since(rig.host, reported_from_5);
  const fs::path copy = rig.dir() / "graduor.before-reset-20261222-120000";
  EXPECT_EQ(file_bytes(copy), played) << "the reset kept nothing";
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"), repeat(kResetRecord, 20));
  EXPECT_NE(message.find(copy.string()), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  // A board already empty wipes nothing, so nothing more is kept.
  const std::size_t reported_from_6 = rig.host.reports().size();
  reset_leaderboard_file(rig.p.con, rig.p.leaderboard);
  EXPECT_EQ(reports_since(rig.host, reported_from_6), "");
  // The board and its one copy: the second reset added no copy, and neither reset left a temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(rig.dir()), {}), 2);
}

}  // namespace
}  // namespace morbi::test
