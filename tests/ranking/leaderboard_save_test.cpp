// Saving the leaderboard: the bytes written, two games merging on one board, and a failed or
// held save shown under the table, its result kept until a later save takes it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

#include "console/caption.h"
#include "hosts/script/script_host.h"
#include "platform/locked_replace.h"
#include "ranking/leaderboard.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

// A game of its own on a folder another game may share.
struct GameOn {
  // The members are built in the order they are declared, and each takes the one before it: the
  // console needs the host, and the program needs the console. Changing their order would hand
  // over an object not yet built.
  explicit GameOn(const fs::path& dir) : host(options_for(dir)), con(host), p(con) {}
  // Static, because the constructor calls it before any member exists. Two games given the same
  // dir work on the same board file.
  static ScriptOptions options_for(const fs::path& dir) {
    ScriptOptions options;
    options.places = platform::FilePlaces{{dir, asset_dir()}, dir};
    return options;
  }
  ScriptHost host;
  Console con;
  Program p;
  // A failed ASSERT returns from this function only: the save is then skipped, but the calling
  // test goes on.
  void place_and_save(const std::string& name, float points) {
    p.game.player_name = name;
    ASSERT_TRUE(place_score(p.leaderboard, p.game.player_name, points));
    save_leaderboard(p.con, p.leaderboard);
  }
};

// Saves and returns just what was reported during this save. The host must be the one behind
// p.con; with another, the result would be empty whatever the save had to say.
std::string saving(ScriptHost& host, Program& p) {
  const std::size_t reported_from = host.reports().size();
  save_leaderboard(p.con, p.leaderboard);
  return reports_since(host, reported_from);
}

TEST(LeaderboardSave, ANormalSaveWritesTheFileByteForByteAsExpected) {
  Rig rig;
  write_bytes(rig.dir() / "graduor", repeat(kResetRecord, 20));
  load_leaderboard(rig.p.con, rig.p.leaderboard);
  rig.p.game.player_name = "Mario";
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 2500), 1);
  EXPECT_EQ(saving(rig.host, rig.p), "") << "a normal save said something";
  rig.p.game.player_name = "Bea";
  // Half a point beats the zeros of the blank entries but not Mario's 2500, hence place 2. This
  // second save must also keep the record the first one wrote.
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 0.5f), 2);
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  // The expected bytes lie in the source tree, so a change to the record format has to change that
  // file as well.
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"),
            file_bytes(fs::path(MORBI_SOURCE_DIR) / "tests/ranking/expected/two_placings.graduor"));
  EXPECT_EQ(std::distance(fs::directory_iterator(rig.dir()), {}), 1) << "a save left a file beside the board";
}

TEST(LeaderboardSave, TwoGamesOnOneBoardKeepBothResultsAndShowTheMergedTable) {
  // The process id keeps test runs going on at the same time apart. The folder is cleared first,
  // since a run that stopped early may have left one under the same name.
  const fs::path dir = fs::temp_directory_path() / ("morbi-two-games-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_bytes(dir / "graduor", repeat(kResetRecord, 20));
  GameOn first(dir), second(dir);
  load_leaderboard(first.p.con, first.p.leaderboard);
  load_leaderboard(second.p.con, second.p.leaderboard);  // both read the board at start-up, before either placed
  first.place_and_save("Anna", 300);
  // The second game still has the blank board it read at the start, where Bruno's 200 comes first.
  // Its save has to bring in Anna's 300 from the file, which moves Bruno to place 2 in memory as
  // well as on disk.
  second.place_and_save("Bruno", 200);
  EXPECT_EQ(file_bytes(dir / "graduor"), "\"Anna\",300\r\n\"Bruno\",200\r\n" + repeat(kResetRecord, 18));
  EXPECT_EQ(second.p.leaderboard.place, 2) << "the second player's place is not the one on disk";
  EXPECT_EQ(second.p.leaderboard.records.entries[0].name, "Anna") << "the second player's table lacks the first result";
  fs::remove_all(dir);
}

TEST(LeaderboardSave, AFailedSaveIsShownUnderTheTableAndHidesNothing) {
  // Both rigs get the same keys, the same board and the same result, so a difference between their
  // screens can only come from the failed save.
  Rig failing(with_keys("x")), good(with_keys("x"));
  for (Rig* rig : {&failing, &good}) {
    rig->p.leaderboard.records = board_of(700);
    rig->p.game.player_name = "Mario";
    ASSERT_EQ(place_score(rig->p.leaderboard, rig->p.game.player_name, 800), 1);
  }
  fs::create_directories(failing.dir() / "graduor");  // a folder where the board should be
  const std::string message = saving(failing.host, failing.p);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(failing.p.leaderboard.file_warning, "non e' un file");
  save_leaderboard(good.p.con, good.p.leaderboard);
  ASSERT_EQ(good.p.leaderboard.file_warning, "");

  std::vector<std::string> rows_failing, rows_good;
  std::array<int, 3> attributes{};
  std::string caption_failing, caption_good;
  // The screen is read while the game waits for a key, when the table and the warning are both up.
  // Rows are appended at each wait, so a second wait would give 50 rows and fail the size check
  // below.
  failing.host.on_input_wait = [&](const Adapter& screen, int) {
    for (int r = 1; r <= 25; ++r) rows_failing.push_back(failing.row(r));
    // One cell from each of the two warning rows and one from the table, to show that the
    // warning's colour does not spread.
    attributes = {screen.text_attr(24, 1), screen.text_attr(25, 1), screen.text_attr(4, 16)};
    caption_failing = failing.host.caption().kind;
  };
  good.host.on_input_wait = [&](const Adapter&, int) {
    for (int r = 1; r <= 25; ++r) rows_good.push_back(good.row(r));
    caption_good = good.host.caption().kind;
  };
  show_leaderboard(failing.p.con, failing.p.leaderboard, 1);
  show_leaderboard(good.p.con, good.p.leaderboard, 1);
  // Asserted before the rows are indexed. Screen rows count from 1 and the vectors from 0, so
  // index 23 is row 24.
  ASSERT_EQ(rows_failing.size(), 25u);
  ASSERT_EQ(rows_good.size(), 25u);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(rows_failing[r - 1], rows_good[r - 1]) << "row " << r << " changed";
  EXPECT_EQ(rows_good[23], std::string(40, ' '));
  EXPECT_EQ(rows_failing[23], text_row({{1, "Attenzione: classifica non salvata"}}));
  EXPECT_EQ(rows_failing[24], text_row({{1, "(non e' un file)"}}));
  // The high four bits of an attribute are the background and the low four the text: 0x1E is
  // yellow on blue, and 0x1F is bright white on the same blue.
  EXPECT_EQ(attributes[0], 0x1E) << "the warning is not yellow on the table's blue";
  EXPECT_EQ(attributes[1], 0x1E);
  EXPECT_EQ(attributes[2], 0x1F) << "the table's own colours changed";
  EXPECT_EQ(caption_failing, "leaderboard place=1 save-fault=(non e' un file)");
  EXPECT_EQ(caption_good, "leaderboard place=1");
}

TEST(LeaderboardSave, TheResultOfAFailedSaveIsSavedWithTheNextOne) {
  Rig rig;
  fs::create_directories(rig.dir() / "graduor");
  rig.p.game.player_name = "Anna";
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 300), 1);
  saving(rig.host, rig.p);
  ASSERT_FALSE(rig.p.leaderboard.file_warning.empty());
  // Removing a folder this way works only while it is empty, so this also shows that the failed
  // save put nothing inside it.
  fs::remove(rig.dir() / "graduor");
  // Stands for another game's save made in the meantime, which this game has not read.
  write_bytes(rig.dir() / "graduor", "\"Carlo\",250\r\n" + repeat(kResetRecord, 19));
  rig.p.game.player_name = "Bruno";
  // Place 2 is counted in memory, behind Anna alone. The save adds Carlo's 250 from the file
  // between them, so the place ends as 3, and Anna's unsaved result is written along with Bruno's.
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 200), 2);
  save_leaderboard(rig.p.con, rig.p.leaderboard);
  EXPECT_EQ(rig.p.leaderboard.file_warning, "");
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"),
            "\"Anna\",300\r\n\"Carlo\",250\r\n\"Bruno\",200\r\n" + repeat(kResetRecord, 17));
  EXPECT_EQ(rig.p.leaderboard.place, 3);
}

TEST(LeaderboardSave, ARewriteInPlaceIsSaidOnceAndALockHeldTooLongLeavesTheResultUnsavedUntilItIsFree) {
  Rig rig;
  write_bytes(rig.dir() / "graduor", repeat(kResetRecord, 20));
  // A second name for the same file. Putting a new file in place of the board would leave this
  // name with the old bytes, so the save has to write into the existing file.
  fs::create_hard_link(rig.dir() / "graduor", rig.dir() / "graduor-shared");
  std::vector<std::string> messages;
  // Two saves in the same game: the first must explain the rewrite in place and the second must be
  // silent.
  for (const char* name : {"Anna", "Bruno"}) {
    rig.p.game.player_name = name;
    ASSERT_TRUE(place_score(rig.p.leaderboard, rig.p.game.player_name, 100));
    messages.push_back(saving(rig.host, rig.p));
  }
  EXPECT_NE(messages[0].find("graduor is hard-linked, so it is rewritten in place to keep its other names"),
            std::string::npos)
      << messages[0];
  EXPECT_EQ(messages[1], "") << "the rewrite in place was said again";
  EXPECT_EQ(file_bytes(rig.dir() / "graduor-shared"), file_bytes(rig.dir() / "graduor"));

  // Another game that holds the lock and never lets go.
  int ready[2];
  // The child sends one byte after its call to open has returned, and the parent waits for it.
  // Without this the save below could run before the lock is taken.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    std::error_code ec;
    platform::LockedFile held = platform::LockedFile::open(rig.dir() / "graduor", std::chrono::seconds(1), ec);
    (void)::write(ready[1], "x", 1);
    // Keeps held in scope, and with it the lock, until the parent kills this process. It also
    // stops the child from running the rest of the test.
    for (;;) ::pause();
  }
  char go = 0;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  ScriptOptions quick;
  // The holder does not let go by itself, so a short wait lets the save give up soon.
  quick.lock_wait = std::chrono::milliseconds(100);
  quick.places = platform::FilePlaces{{rig.dir()}, rig.dir()};
  ScriptHost host(quick);
  Console con(host);
  Program other(con);
  other.game.player_name = "Carla";
  // This game has not loaded the board, so Anna and Bruno can reach its final save only from the
  // file.
  ASSERT_TRUE(place_score(other.leaderboard, other.game.player_name, 300));
  const std::string before = file_bytes(rig.dir() / "graduor");
  const std::string message = saving(host, other);
  EXPECT_NE(message.find("another game holds its lock"), std::string::npos) << message;
  EXPECT_EQ(other.leaderboard.file_warning, "classifica occupata") << "a save not made was not shown as failed";
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"), before) << "the board was written without the lock";
  // The closing menu tries again: still held, still kept; once the holder is gone, saved.
  retry_unsaved_results(other.con, other.leaderboard);
  // Still one result: a failed retry must neither drop it nor add it a second time.
  EXPECT_EQ(other.leaderboard.unsaved_results.size(), 1u);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // The kernel frees a process's file locks when it ends, and waitpid has made sure that the
  // holder is gone before this try.
  retry_unsaved_results(other.con, other.leaderboard);
  EXPECT_EQ(other.leaderboard.file_warning, "");
  EXPECT_TRUE(other.leaderboard.unsaved_results.empty());
  // Carla's 300 goes first; of the two results of 100, the one placed earlier stays ahead.
  EXPECT_TRUE(file_bytes(rig.dir() / "graduor").starts_with("\"Carla\",300\r\n\"Anna\",100\r\n\"Bruno\",100\r\n"));
}

// A result an earlier game kept unsaved meets the rule a fresh result meets: any amount of 0 or
// more that beats an entry is placed, and saved at the next save; the log says which were placed
// and why the others were not; a kept file the game cannot read whole stays as it was.
TEST(LeaderboardSave, KeptResultsArePlacedByTheRuleOfAFreshResultAndTheLogSaysWhich) {
  // A full board that neither the kept 99.5 nor the new 50 can beat, so its case ends with the
  // board as it began.
  const std::string hundreds = repeat("\"Pia\",100\r\n", 20);
  struct Case {
    const char* what;
    std::string kept;               // the kept file
    std::string board;              // the board at start-up
    std::string saved;              // the board after the next game's save of "Next" 50
    bool kept_stays;                // the kept file is still there after the save
    std::vector<std::string> said;  // in the log line, in this order
  };
  // A result has to beat an entry, not equal it, so 0 finds no place among zeros. In the second
  // case Cy, Next and Ada take three places, the loss of -3 takes none, and 17 blanks fill the
  // board up to 20.
  const std::vector<Case> cases = {
      {"a result under 1 lira",
       "\"Ada\",.75\r\n",
       repeat(kResetRecord, 20),
       "\"Next\",50\r\n\"Ada\",.75\r\n" + repeat(kResetRecord, 18),
       false,
       {"Ada .75 is placed on the leaderboard"}},
      {"a result and a loss",
       "\"Ada\",.75\r\n\"Bo\",-3\r\n\"Cy\",2500\r\n",
       repeat(kResetRecord, 20),
       "\"Cy\",2500\r\n\"Next\",50\r\n\"Ada\",.75\r\n" + repeat(kResetRecord, 17),
       false,
       {"Ada .75, Cy 2500 are placed", "Bo -3 is a loss, which takes no place"}},
      {"0 on a board of zeros",
       "\"Ada\",0\r\n",
       repeat(kResetRecord, 20),
       "\"Next\",50\r\n" + repeat(kResetRecord, 19),
       false,
       {"none is placed", "Ada 0 finds no place"}},
      {"a board of better results",
       "\"Ada\",99.5\r\n",
       hundreds,
       hundreds,
       false,
       {"none is placed", "Ada 99.5 finds no place"}},
      {"a line that is no record",
       "\"Ada\",.75\r\nAda 75\r\n",
       repeat(kResetRecord, 20),
       "\"Next\",50\r\n" + repeat(kResetRecord, 19),
       true,
       {"are not placed: line 2 is not a record", "the file is left as it is"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = make_test_dir();
    write_bytes(dir / "graduor", c.board);
    const std::string kept_name = "graduor.unsaved-20260101-120000";
    // Written before the game starts, because the load is what looks for kept results and places
    // them.
    write_bytes(dir / kept_name, c.kept);
    ScriptOptions options;
    options.places = platform::FilePlaces{{dir, asset_dir()}, dir, dir};
    ScriptHost host(options);
    Console con(host);
    Program p(con);
    load_leaderboard(p.con, p.leaderboard);
    const std::string log = reports_since(host, 0);
    // Moves past each phrase found, so the phrases must come in the listed order. A missing phrase
    // leaves it where it was, and the later ones are still looked for.
    std::size_t from = 0;
    for (const std::string& words : c.said) {
      const std::size_t at = log.find(words, from);
      EXPECT_NE(at, std::string::npos) << "the log does not say \"" << words << "\": " << log;
      if (at != std::string::npos) from = at + words.size();
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    p.game.player_name = "Next";
    // On the board of hundreds 50 takes no place, so no save is made and the file must keep its
    // bytes.
    if (place_score(p.leaderboard, p.game.player_name, 50)) save_leaderboard(p.con, p.leaderboard);
    EXPECT_EQ(p.leaderboard.file_warning, "");
    EXPECT_EQ(file_bytes(dir / "graduor"), c.saved);
    // The game marks a kept file it reads as taken by a suffix to its name, so a game that
    // starts beside it cannot place the same results.
    std::vector<fs::path> kept_now;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with(kept_name)) kept_now.push_back(e.path());
    // A kept file with a bad line must survive with the same bytes, though its name may have
    // gained a suffix. Otherwise it must be gone, but only if a save changed the board; where none
    // was made, neither branch checks it.
    if (c.kept_stays) {
      ASSERT_EQ(kept_now.size(), 1u) << "a kept file not read whole was removed";
      EXPECT_EQ(file_bytes(kept_now[0]), c.kept) << "a kept file not read whole was changed";
    } else if (c.saved != c.board) {
      EXPECT_TRUE(kept_now.empty()) << "the kept file stayed once its results were saved";
    }
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace morbi::test
