// The class's results journal on its own: lines damaged by hand or cut short by a kill are
// skipped with nothing before or after them lost, a full journal refuses clearly, the file is
// the server's account's alone; and the journal's CSV as a spreadsheet reads it.
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "class/class_csv.h"
#include "class/results_journal.h"
#include "tests/class/class_fixture.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using classroom::JournalReset;
using classroom::JournalRow;
using classroom::ResultsJournal;

// One MiB, far above what the short tests write, so the size limit plays no part in them; the kill
// test takes sixteen times as much.
constexpr std::size_t kRoomy = std::size_t{1} << 20;

// A game of `name` with two tests, the first right and the second wrong, numbered by `n`.
JournalRow a_game(const std::string& name, int n) {
  JournalRow row;
  // The number sets both the time and the session: 1 gives 1800000001 and "1". Tests can then tell
  // rows apart by session, and the CSV test can work out the exact date.
  row.time = 1'800'000'000 + n;
  row.session = std::to_string(n);
  row.name = name;
  row.clock = "09:41:27";
  // The last two numbers are the stake and the running winnings. The right answer wins 2500.5; the
  // wrong one below loses 3000, and 2500.5 - 3000 leaves the -499.5 that is also the row's
  // winnings.
  row.tests.push_back(
      {1, {QuestionKind::Sphere1Position, QuestionKind::Sphere2Position}, {0, 1}, {0, 1}, true, 2500.5f, 2500.5f});
  // Answers come before truths: {1, 1} against {0, 1} misses just the first question, which is
  // enough to make the whole test wrong.
  row.tests.push_back(
      {2, {QuestionKind::Sphere1Velocity, QuestionKind::Sphere2Velocity}, {1, 1}, {0, 1}, false, 3000, -499.5f});
  row.winnings = -499.5f;
  return row;
}

// Keeps the order and any duplicates, so one comparison shows a row lost, doubled or moved.
std::vector<std::string> sessions_of(const std::vector<JournalRow>& rows) {
  std::vector<std::string> ids;
  for (const JournalRow& r : rows) ids.push_back(r.session);
  return ids;
}

TEST(ResultsJournal, ARowReadsBackAsItWasWritten) {
  TempFolder dir;
  JournalRow written = a_game("Giò", 7);
  written.game = 3;
  written.place = 12;
  {
    // The writer lives in its own block and is gone before the second journal loads, so what is
    // checked below came from the file and not from memory.
    ResultsJournal journal(dir.path() / "graduor", kRoomy);
    // An empty string means success; any other text is the reason for the failure.
    ASSERT_EQ(journal.load(), "");
    ASSERT_EQ(journal.append(written), "");
  }
  ResultsJournal journal(dir.path() / "graduor", kRoomy);
  ASSERT_EQ(journal.load(), "");
  const std::vector<JournalRow> rows = journal.rows();
  ASSERT_EQ(rows.size(), 1u);
  const JournalRow& r = rows[0];
  EXPECT_EQ(r.time, written.time);
  EXPECT_EQ(r.name, "Giò");
  EXPECT_EQ(r.game, 3);
  EXPECT_EQ(r.place, std::optional<int>(12));
  // Halves are exact in binary floating point, so plain equality is enough after the trip through
  // text.
  EXPECT_EQ(r.winnings, -499.5f);
  ASSERT_EQ(r.tests.size(), 2u);
  EXPECT_EQ(r.tests[0].stake, 2500.5f);
  EXPECT_EQ(r.tests[1].asked[0], QuestionKind::Sphere1Velocity);
  // Answers and truths differ in their first element here, so reading the two back swapped would
  // fail.
  EXPECT_EQ(r.tests[1].answers, (std::array<int, 2>{1, 1}));
  EXPECT_EQ(r.tests[1].truths, (std::array<int, 2>{0, 1}));
  EXPECT_FALSE(r.tests[1].right);
  // The file is this account's alone.
  struct stat st {};
  ASSERT_EQ(::stat(ResultsJournal::file(dir.path() / "graduor").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Damage of every kind in the middle or at the end: the good lines all read, in order, and the
// next line appended after it is read too.
TEST(ResultsJournal, ADamagedLineIsSkippedAndNothingBeforeOrAfterItIsLost) {
  const std::string good1 = classroom::journal_line(a_game("Ada", 1));
  const std::string good2 = classroom::journal_line(a_game("Bice", 2));
  const struct {
    const char* what;
    std::string bytes;
    // Blank lines do not count as skipped: the last case has two of them and one overlong line,
    // and expects 1.
    std::size_t skipped;
  } cases[] = {
      {"a line mended by hand into nonsense", good1 + "hello teacher\n" + good2, 1},
      {"a letter of a line changed", good1 + std::string(good1).replace(3, 4, "tume") + good2, 1},
      {"a test's answer made 2", good1 + std::string(good2).replace(good2.find(" 01 01 "), 7, " 21 01 ") + good2, 1},
      {"a line cut short by a kill at the end", good1 + good2 + good1.substr(0, 40), 1},
      {"a half line in the middle", good1 + good2.substr(0, 30) + "\n" + good2, 1},
      {"blank lines and a line far too long", good1 + "\n\n" + std::string(9000, 'x') + "\n" + good2, 1},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const fs::path board = dir.path() / "graduor";
    write_text_file(ResultsJournal::file(board), c.bytes);
    // The file is made by the test and not by the journal, so its mode is set to 0600 here; load()
    // refuses a file that its group may read.
    fs::permissions(ResultsJournal::file(board), fs::perms::owner_read | fs::perms::owner_write);
    {
      ResultsJournal journal(board, kRoomy);
      ASSERT_EQ(journal.load(), "") << c.what;
      EXPECT_EQ(journal.skipped(), c.skipped) << c.what;
      // In the case cut short at the end the file has no final line end, so the new line must not
      // be joined to the fragment, or it would be lost with it.
      ASSERT_EQ(journal.append(a_game("Carla", 3)), "") << c.what;
    }
    ResultsJournal again(board, kRoomy);
    ASSERT_EQ(again.load(), "") << c.what;
    EXPECT_EQ(sessions_of(again.rows()), (std::vector<std::string>{"1", "2", "3"})) << c.what;
    // The damaged bytes are still in the file for the teacher to see.
    EXPECT_NE(read_text(ResultsJournal::file(board)).find(c.bytes.substr(good1.size(), 10)), std::string::npos)
        << c.what;
  }
}

// A server killed while it appends: every line before the kill reads, in order, none twice.
TEST(ResultsJournal, AKillMidAppendLosesNoLineBeforeIt) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  // The pipe lets the child tell the parent that enough lines are written before the kill is sent.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves this block by the signal or by _exit, so it never runs the parent's checks or
  // removes the shared temporary folder.
  if (child == 0) {
    ResultsJournal journal(board, kRoomy * 16);
    if (!journal.load().empty()) ::_exit(2);
    for (int n = 0;; ++n) {
      if (!journal.append(a_game("Kill", n)).empty()) ::_exit(3);
      // Sent once, after sessions 0 to 20 are appended: 21 lines that must survive.
      if (n == 20) (void)!::write(ready[1], "x", 1);
    }
  }
  char x = 0;
  ASSERT_EQ(::read(ready[0], &x, 1), 1);
  ::usleep(30'000);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Death by signal rules out exit codes 2 and 3, with which the child reports a failed load or
  // append.
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string bytes = read_text(ResultsJournal::file(board));
  // A last line without its line end is not counted, so a fragment left by the kill is not
  // expected among the rows.
  const std::size_t whole_lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  ResultsJournal journal(board, kRoomy * 16);
  ASSERT_EQ(journal.load(), "");
  const std::vector<std::string> ids = sessions_of(journal.rows());
  ASSERT_GT(ids.size(), 20u);
  EXPECT_EQ(ids.size(), whole_lines);
  // Session i must stand at index i, which catches a gap, a repeat or a swap.
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], std::to_string(i)) << "line " << i;
}

TEST(ResultsJournal, AFullJournalRefusesClearlyAndKeepsItsRows) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  const std::size_t line = classroom::journal_line(a_game("Ada", 1)).size();
  ResultsJournal journal(board, 2 * line + line / 2);
  ASSERT_EQ(journal.load(), "");
  ASSERT_EQ(journal.append(a_game("Ada", 1)), "");
  ASSERT_EQ(journal.append(a_game("Ada", 2)), "");
  const std::string before = read_text(ResultsJournal::file(board));
  const std::string refused = journal.append(a_game("Ada", 3));
  EXPECT_NE(refused.find("is full"), std::string::npos) << refused;
  // The refused append leaves the file byte for byte as it was, with no part of the third line.
  EXPECT_EQ(read_text(ResultsJournal::file(board)), before);
  EXPECT_EQ(journal.rows().size(), 2u);
  // Half a line is still free, yet that does not count as room.
  EXPECT_FALSE(journal.has_room());
}

TEST(ResultsJournal, OnlyAPrivateJournalIsTaken) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  // An empty file holds no damaged line, so the mode alone can be the cause of the refusal.
  write_text_file(ResultsJournal::file(board), "");
  fs::permissions(ResultsJournal::file(board), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ResultsJournal journal(board, kRoomy);
  EXPECT_NE(journal.load().find("only 600 is taken"), std::string::npos);
  fs::remove(ResultsJournal::file(board));
  // The link's target does not exist, so the refusal must come from the link itself and not from
  // what it points to.
  fs::create_symlink(dir.path() / "elsewhere", ResultsJournal::file(board));
  ResultsJournal linked(board, kRoomy);
  EXPECT_NE(linked.load().find("symbolic link"), std::string::npos);
}

// The counts for the projector begin again at a reset; the rows stay.
TEST(ResultsJournal, AResetBeginsTheCountsAgainAndKeepsEveryRow) {
  TempFolder dir;
  const fs::path board = dir.path() / "graduor";
  {
    ResultsJournal journal(board, kRoomy);
    ASSERT_EQ(journal.load(), "");
    ASSERT_EQ(journal.append(a_game("Ada", 1)), "");
    // The reset's time is later than Bice's game, 1800000100 against 1800000002, yet her game
    // counts as after it: the order in the file decides, not the clock.
    ASSERT_EQ(journal.append(JournalReset{1'800'000'100}), "");
    ASSERT_EQ(journal.append(a_game("Bice", 2)), "");
  }
  ResultsJournal journal(board, kRoomy);
  ASSERT_EQ(journal.load(), "");
  // The reset is a line of the journal but not a row, so two games count as 2.
  EXPECT_EQ(journal.count(), 2u);
  EXPECT_EQ(sessions_of(journal.rows_since_reset()), std::vector<std::string>{"2"});
  const classroom::ClassTally tally = journal.tally();
  EXPECT_EQ(tally.games, 1u);
  // Bice's two tests: both positions right; velocity of S1 wrong, of S2 right.
  EXPECT_EQ(tally.right, (std::array<std::size_t, 4>{1, 1, 0, 1}));
  // Each question is tallied by itself: two tests of two questions give three right and one wrong,
  // though the second test as a whole is wrong.
  EXPECT_EQ(tally.wrong, (std::array<std::size_t, 4>{0, 0, 1, 0}));
}

// An apostrophe goes before a leading =, +, @, tab or minus, so that a spreadsheet shows text. A
// plain negative number such as -499.5 is left alone and still reads as a number.
TEST(JournalCsv, CellsAreQuotedAndFormulasReadAsText) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"Ada", "\"Ada\""},
      {"=1+2", "\"'=1+2\""},
      {"+39 333", "\"'+39 333\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"-cmd", "\"'-cmd\""},
      {"-5000", "\"-5000\""},
      {"-499.5", "\"-499.5\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"Giò", "\"Giò\""},
      {"\tx", "\"'\tx\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(classroom::csv_cell(c.text), c.cell) << c.text;
}

TEST(JournalCsv, OneRowAGameWithItsColumnsNamed) {
  JournalRow placed = a_game("=Ada", 1);
  placed.place = 4;
  const std::string csv = classroom::journal_csv({placed, a_game("Bice", 2)});
  ASSERT_TRUE(
      csv.starts_with("\xEF\xBB\xBF\"time (UTC)\",\"name\",\"game of the run\",\"clock\",\"test 1 question 1\""));
  std::vector<std::string> lines;
  // Starts after the three bytes of the UTF-8 mark and steps over each two-byte line end. A last
  // line without its CRLF would not be collected, and the count below would fail.
  for (std::size_t from = 3, end; (end = csv.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(csv.substr(from, end - from));
  ASSERT_EQ(lines.size(), 3u);
  // 1800000001 s after the epoch is 2027-01-15 08:00:01 UTC.
  EXPECT_TRUE(
      lines[1].starts_with("\"2027-01-15T08:00:01Z\",\"'=Ada\",\"1\",\"09:41:27\",\"position S1\","
                           "\"position S2\",\"left right\",\"left right\",\"yes\",\"2500.5\",\"2500.5\","
                           "\"velocity S1\",\"velocity S2\",\"plus plus\",\"minus plus\",\"no\",\"3000\","
                           "\"-499.5\""))
      << lines[1];
  EXPECT_TRUE(lines[1].ends_with("\"-499.5\",\"yes\",\"4\",\"1\"")) << lines[1];
  // A game with no place gets "no" and an empty cell, which keeps the later columns in line.
  EXPECT_TRUE(lines[2].ends_with("\"-499.5\",\"no\",\"\",\"2\"")) << lines[2];
  // Every row has the header's cells.
  const auto cells = [](const std::string& l) { return std::count(l.begin(), l.end(), ',') + 1; };
  // Counting commas gives the number of cells because no cell in these rows holds a comma of its
  // own.
  EXPECT_EQ(cells(lines[1]), cells(lines[0]));
  EXPECT_EQ(cells(lines[2]), cells(lines[0]));
}

}  // namespace
}  // namespace morbi::test
