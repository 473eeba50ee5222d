// The closing menu: which game follows each answer, the lesson's way back to the reset
// question, and the leaderboard file touched only by a yes to that question.
#include <gtest/gtest.h>

#include "app/program.h"
#include "console/caption.h"
#include "lesson/lesson.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

const std::string kPlayedBoard = "\"Mario\",2500\r\n" + repeat(kResetRecord, 19);

struct MenuCase {
  const char* keys;
  NextGame next;
  bool reset;
  std::vector<int> prompt_rows;  // rows that show a question at the end
};

TEST(ClosingMenu, AnswersChooseTheNextGameOrTheEnd) {
  const MenuCase cases[] = {
      {"s <Enter>", NextGame::SamePlayer, false, {10}},
      {"S <Enter>", NextGame::SamePlayer, false, {10}},
      {"<Enter> s <Enter>", NextGame::NewPlayer, false, {10, 12}},
      {"<Enter> <Enter> <Enter> <Enter>", NextGame::None, false, {10, 12, 14, 16}},
      // Blanks around an answer are not part of it: " S " is a yes like "S".
      {"Si <Enter> SS <Enter> n <Enter> <space> S <space> <Enter>", NextGame::None, true, {10, 12, 14, 16}},
      {"<space> s <Enter>", NextGame::SamePlayer, false, {10}},
      {"<Enter> <Enter> <Enter> S <Enter>", NextGame::None, true, {10, 12, 14, 16}},
      {"<Enter> <Enter> <Enter> s <Enter>", NextGame::None, true, {10, 12, 14, 16}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig(with_keys(c.keys));
    write_bytes(rig.dir() / "graduor", kPlayedBoard);
    rig.p.leaderboard.records = board_of(100);  // the board in memory is not what a reset writes
    EXPECT_EQ(show_closing_menu(rig.p), c.next);
    EXPECT_EQ(rig.host.keys_left(), 0u) << "a question was not asked";
    EXPECT_EQ(file_bytes(rig.dir() / "graduor"), c.reset ? repeat(kResetRecord, 20) : kPlayedBoard)
        << (c.reset ? "the leaderboard was not reset" : "the leaderboard file was touched");
    EXPECT_EQ(rig.p.leaderboard.records.entries[0].points, 100) << "the board in memory changed";

    const Adapter& screen = rig.con.adapter();
    EXPECT_EQ(screen.mode, ScreenMode::Text);
    EXPECT_EQ(screen.columns, 40);
    const std::vector<int> rows = {10, 12, 14, 16};
    for (int row : rows) {
      const bool shown = std::find(c.prompt_rows.begin(), c.prompt_rows.end(), row) != c.prompt_rows.end();
      EXPECT_EQ(rig.row(row).find("(S/N)") != std::string::npos, shown) << "row " << row;
    }
  }
}

// An answer that is neither yes nor a plain N is a no the player may not have meant: the next
// question's caption says how it was taken. N, n and the empty line, named as no in the
// caption itself, are not repeated; blanks around an answer are not part of it.
TEST(ClosingMenu, TheNextCaptionSaysAnAnswerOtherThanSWasTakenAsNo) {
  const struct {
    const char* keys;   // the answer to "Giochi ancora", then no to the rest
    const char* taken;  // as the next caption names it; "" for none
  } cases[] = {
      {"y", "y"},      {"<space> y <space>", "y"},
      {"Si", "Si"},    {"SS", "SS"},
      {"yes", "yes"},  {"N", ""},
      {"n", ""},       {"", ""},
      {"<space>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Rig rig(with_keys(std::string(c.keys) + " <Enter> <Enter> <Enter> <Enter>"));
    std::vector<Caption> captions;
    // A line input waits once for each key: one caption for each question.
    rig.host.on_input_wait = [&](const Adapter&, int) {
      if (captions.empty() || captions.back().kind != rig.host.caption().kind) captions.push_back(rig.host.caption());
    };
    EXPECT_EQ(show_closing_menu(rig.p), NextGame::None);
    ASSERT_EQ(captions.size(), 4u);
    const std::string taken(c.taken);
    EXPECT_EQ(captions[1].kind, "menu-question ask=another-player" + (taken.empty() ? "" : " taken-as-no=" + taken));
    ASSERT_EQ(captions[1].english.size(), 3u);
    EXPECT_EQ(captions[1].english[2].starts_with("\"" + taken + "\" was taken as no: only S is yes."), !taken.empty())
        << captions[1].english[2];
    EXPECT_EQ(captions[1].italian[2].find("«" + taken + "»") != std::string::npos, !taken.empty())
        << captions[1].italian[2];
    // Only the question right after the answer says it.
    for (std::size_t i : {std::size_t{0}, std::size_t{2}, std::size_t{3}})
      EXPECT_EQ(captions[i].kind.find("taken-as-no"), std::string::npos) << captions[i].kind;
  }
}

TEST(ClosingMenu, QuestionsStandInGreenAtTheirPlaces) {
  Rig rig(with_keys("<Enter> <Enter> <Enter> <Enter>"));
  show_closing_menu(rig.p);
  EXPECT_EQ(rig.row(10), text_row({{8, "Giochi ancora     ?(S/N)"}}));
  EXPECT_EQ(rig.row(12), text_row({{8, "Un altro giocatore?(S/N)"}}));
  EXPECT_EQ(rig.row(14), text_row({{8, "Vedi la lezione   ?(S/N)"}}));
  EXPECT_EQ(rig.row(16), text_row({{3, "Riinizializzo la classifica? (S/N)"}}));
  for (int row : {10, 12, 14}) EXPECT_EQ(rig.con.adapter().text_attr(row, 8), 0x02) << "row " << row << " not green";
  EXPECT_EQ(rig.con.adapter().text_attr(16, 3), 0x02) << "the reset question is not green";
}

// On a class's shared board the reset question is answered no without being shown: a key
// typed for it is left over, the file is untouched, and the screen holds only the other three.
TEST(ClosingMenu, ABoardThatIsNeverResetIsNotAskedAbout) {
  for (const char* keys : {"<Enter> <Enter> <Enter> S <Enter>", "<Enter> <Enter> <Enter> s <Enter>"}) {
    SCOPED_TRACE(keys);
    Rig rig(with_keys(keys));
    rig.p.start.ask_board_reset = false;
    write_bytes(rig.dir() / "graduor", kPlayedBoard);
    EXPECT_EQ(show_closing_menu(rig.p), NextGame::None);
    EXPECT_EQ(rig.host.keys_left(), 2u) << "the reset question took the keys meant for it";
    EXPECT_EQ(file_bytes(rig.dir() / "graduor"), kPlayedBoard) << "the shared board was reset";
    EXPECT_EQ(rig.row(16), text_row({})) << "the reset question was shown";
    EXPECT_NE(rig.host.caption().kind, "menu-question ask=reset-board");
    // The lesson's question, the last, says the program ends after it, not that a reset follows.
    EXPECT_EQ(rig.host.caption().kind, "menu-question ask=see-lesson");
    EXPECT_EQ(rig.host.caption().english.back(), "Either way, the program ends after it.");
    EXPECT_EQ(rig.host.caption().italian.back(), "In ogni caso poi il programma finisce.");
  }
}

TEST(ClosingMenu, AfterTheLessonOnlyTheResetQuestionStands) {
  // Enough Enter keys for every page of the lesson; the last one answers the reset question.
  std::string keys = "<Enter> <Enter> S <Enter>";
  for (int i = 0; i < 200; ++i) keys += " <Enter>";
  Rig rig(with_keys(keys));
  load_lesson_pictures(rig.p.con, rig.p.lesson);
  write_bytes(rig.dir() / "graduor", kPlayedBoard);
  bool asked = false;
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    if (asked || rig.row(16) != text_row({{3, "Riinizializzo la classifica? (S/N)"}})) return;
    asked = true;
    EXPECT_EQ(screen.columns, 40);
    EXPECT_EQ(screen.text_attr(16, 3), 0x02) << "the reset question is not green";
    for (int row = 1; row <= 25; ++row) {
      if (row == 16) continue;
      EXPECT_EQ(rig.row(row), text_row({})) << "row " << row << " is not blank after the lesson";
    }
  };
  EXPECT_EQ(show_closing_menu(rig.p), NextGame::None);
  EXPECT_TRUE(asked) << "the reset question did not follow the lesson";
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"), kPlayedBoard);
}

}  // namespace
}  // namespace morbi::test

namespace morbi::test {
namespace {

TEST(ClosingMenu, AResetThatFailsIsShownAndWaitsForAKeyBeforeTheEnd) {
  Rig rig(with_keys("<Enter> <Enter> <Enter> S <Enter> x"));
  std::filesystem::create_directories(rig.dir() / "graduor" / "inside");  // no file can take its place
  std::vector<std::string> rows;
  int attribute = 0;
  std::string caption;
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    if (rig.host.keys_left() != 1) return;
    for (int r = 1; r <= 25; ++r) rows.push_back(rig.row(r));
    attribute = screen.text_attr(18, 3);
    caption = rig.host.caption().kind;
  };
  const std::size_t reported_from = rig.host.reports().size();
  EXPECT_EQ(show_closing_menu(rig.p), NextGame::None);
  const std::string message = reports_since(rig.host, reported_from);
  EXPECT_EQ(rig.host.keys_left(), 0u) << "the warning was not waited for";
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[17], text_row({{3, "Attenzione: classifica non azzerata"}}));
  EXPECT_EQ(rows[18], text_row({{3, "(non e' un file)"}}));
  EXPECT_EQ(rows[15].substr(2, 34), "Riinizializzo la classifica? (S/N)") << "the question was covered";
  EXPECT_EQ(attribute, 0x0E);
  EXPECT_EQ(caption, "key-pause screen=reset-failed detail=(non e' un file)");
  EXPECT_NE(message.find("not reset"), std::string::npos) << message;
  EXPECT_TRUE(std::filesystem::is_directory(rig.dir() / "graduor" / "inside"));
}

}  // namespace
}  // namespace morbi::test
