// How a run starts when the host's options choose: the lesson straight after the start-up, and
// the march skipped as if a key had been typed ahead.
#include <gtest/gtest.h>

#include <string>

#include "app/program.h"
#include "console/caption.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

constexpr const char* kInvitation = " Hai  mai visto  il moto  libero  di un ";

TEST(StartChoices, SkippingTheMarchPlaysNoNoteAndLeavesNoKeyBehind) {
  Rig rig(with_keys(""));
  rig.p.start.skip_march = true;
  std::string first_wait_row5;
  double first_wait_s = -1;
  rig.host.on_input_wait = [&](const Adapter&, int wait) {
    if (wait == 1) first_wait_row5 = rig.row(5), first_wait_s = rig.host.now_s();
  };
  // The title page is on screen from the end of the title box's moment and a half.
  start_up(rig.p);
  const double title_page_s = rig.host.now_s();
  EXPECT_THROW(run_introduction(rig.p), ScriptExhausted);
  EXPECT_TRUE(rig.host.tones().empty()) << "a note of the march was played";
  EXPECT_NEAR(title_page_s, 3.0, 0.01) << "the title page was not held for its moment and a half";
  EXPECT_NEAR(first_wait_s, 3.0, 0.01);
  EXPECT_EQ(first_wait_row5, kInvitation) << "the introduction's first key pause did not wait for a key of its own";
  EXPECT_EQ(rig.host.input_waits(), 1);
}

// The caption under the title page promises the march only when it plays.
TEST(StartChoices, TheTitlePagesCaptionSaysWhetherTheMarchPlays) {
  for (const bool skip : {false, true}) {
    Rig rig(with_keys(""));
    rig.p.start.skip_march = skip;
    start_up(rig.p);
    EXPECT_EQ(rig.con.caption().kind, skip ? "passing moment=title-page" : "passing moment=title-march")
        << (skip ? "march skipped" : "march played");
    EXPECT_EQ(rig.host.tones().empty(), skip);
  }
}

// With the lesson straight after the title, the title page's caption names the lesson as what
// follows, march or no march.
TEST(StartChoices, TheTitlePagesCaptionNamesTheLessonWhenItFollows) {
  for (const bool skip : {false, true}) {
    Rig rig(with_keys(""));
    rig.p.start.skip_march = skip;
    rig.p.start.lesson_only = true;
    start_up(rig.p);
    const Caption& c = rig.con.caption();
    SCOPED_TRACE(c.kind);
    ASSERT_FALSE(c.english.empty());
    EXPECT_NE(c.english[0].find("the lesson begins"), std::string::npos) << c.english[0];
    EXPECT_EQ(c.english[0].find("introduction"), std::string::npos) << c.english[0];
    EXPECT_NE(c.italian[0].find("comincia la lezione"), std::string::npos) << c.italian[0];
  }
}

TEST(StartChoices, TheLessonComesStraightAfterTheTitleAndEndsAtTheResetQuestion) {
  // The lesson's eleven waits (cover, seven pages, the comparison, the end screen's two), then
  // Enter for the reset question.
  std::string keys;
  for (int i = 0; i < 11; ++i) keys += "a ";
  keys += "<Enter>";
  Rig rig(with_keys(keys));
  const std::string board = "\"Mario\",2500\r\n" + repeat(kResetRecord, 19);
  write_bytes(rig.dir() / "graduor", board);
  rig.p.start.lesson_only = true;
  bool cover_first = false, introduction_seen = false, reset_asked = false;
  rig.host.on_input_wait = [&](const Adapter& screen, int wait) {
    if (wait == 1) cover_first = screen.mode == ScreenMode::Graphics && screen.palette == 1 && screen.background == 0;
    if (rig.row(5) == kInvitation) introduction_seen = true;
    if (rig.row(16) == text_row({{3, "Riinizializzo la classifica? (S/N)"}})) {
      reset_asked = true;
      for (int row = 1; row <= 25; ++row) {
        if (row != 16) {
          EXPECT_EQ(rig.row(row), text_row({})) << "row " << row << " beside the reset question";
        }
      }
    }
  };
  try {
    program_entry(rig.p);
    ADD_FAILURE() << "the program did not end";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(cover_first) << "the first key pause was not the lesson's cover";
  EXPECT_FALSE(introduction_seen) << "the introduction came before the lesson";
  EXPECT_TRUE(reset_asked) << "the lesson did not end at the reset question";
  EXPECT_EQ(rig.host.keys_left(), 0u);
  EXPECT_EQ(rig.con.adapter().columns, 80) << "the program did not end on a cleared 80-column screen";
  EXPECT_EQ(file_bytes(rig.dir() / "graduor"), board) << "a no to the reset question touched the leaderboard";
}

}  // namespace
}  // namespace morbi::test
