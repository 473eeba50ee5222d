// The lesson as the player meets it: the cover and its mouth, keys typed ahead, the observer
// comparison's frames, the end screen's tones, and a second lesson like the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/caption.h"
#include "console/data_lists.h"
#include "hosts/kit/render.h"
#include "hosts/script/script_host.h"
#include "lesson/lesson.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

std::string keys(int count) {
  std::string k;
  for (int i = 0; i < count; ++i) k += "a ";
  return k;
}

// The waits of one lesson: the cover, seven pages, the comparison's start, the end screen's two.
constexpr int kLessonWaits = 11;

std::string blank_row() { return std::string(40, ' '); }

TEST(LessonCover, EndsWithTheCoverWholeAndTheMouthRestored) {
  test::Rig rig({.keys = "a", .ahead = ""});
  load_lesson_pictures(rig.p.con, rig.p.lesson);
  std::vector<std::uint8_t> at_key;
  rig.host.on_input_wait = [&](const Adapter& screen, int wait) {
    if (wait == 1) at_key.assign(screen.graphics.begin(), screen.graphics.end());
  };
  EXPECT_THROW(run_lesson(rig.p.con, rig.p.lesson), ScriptExhausted);
  const ScreenImage cover = rig.con.read_screen_image("COPLEZ");
  ASSERT_FALSE(at_key.empty());
  EXPECT_TRUE(std::equal(at_key.begin(), at_key.end(), cover.bytes.begin()))
      << "the cover waits for its key with the mouth still open or damaged";
}

TEST(LessonCover, OpenMouthFitsTheMouthRectangleAndDiffersFromTheClosedOne) {
  test::Rig rig;
  const SpriteImage open = rig.con.read_sprite("BOCCA", 373, 374);
  EXPECT_LE(open.width_px(), 41);
  EXPECT_LE(open.height(), 33);
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.load_screen(rig.con.read_screen_image("COPLEZ"), 0);
  const SpriteImage closed = rig.con.capture(57, 99, 97, 131);
  rig.con.place(57, 99, open, Placement::Overwrite);
  EXPECT_NE(rig.con.capture(57, 99, 97, 131).words, closed.words) << "the teacher never opens his mouth";
}

TEST(LessonCover, ThreeKeysTypedAheadEndTheCoverAndTheFirstTwoPages) {
  test::Rig rig({.keys = "", .ahead = "a b c"});
  load_lesson_pictures(rig.p.con, rig.p.lesson);
  EXPECT_THROW(run_lesson(rig.p.con, rig.p.lesson), ScriptExhausted);
  EXPECT_EQ(rig.row(1), std::string(14, ' ') + "IL  SISTEMA" + std::string(15, ' '))
      << "the keys typed during the cover should end the cover, page 1 and page 2";
}

// The comparison from its key onwards, with a given list in place of the shipped one.
void run_comparison_with(test::Rig& rig, const std::string& list_text) {
  rig.con.data() = DataLists({{"observer_trajectories", list_text}});
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.graphics_colour(4, 0);
  run_observer_comparison(rig.p.con);
}

std::string shipped_first_line() {
  for (const EmbeddedList& list : embedded_lists())
    if (list.name == "observer_trajectories") return list.text.substr(0, list.text.find('\n'));
  return "";
}

TEST(ObserverComparison, FirstFrameRedrawsTheStartingPictureUnchanged) {
  test::Rig rig({.keys = "a", .ahead = ""});
  Adapter start;
  rig.host.on_input_wait = [&](const Adapter& screen, int) { start = screen; };
  // Seventy frames all equal to the list's first line: each leaves the picture as it was.
  std::string list;
  for (int i = 0; i < 70; ++i) list += shipped_first_line() + "\n";
  run_comparison_with(rig, list);
  // The key clears the two state vectors and their brackets.
  for (int y = 108; y <= 162; ++y) {
    for (int x = 10; x <= 52; ++x) start.set_pixel(x, y, 0);
    for (int x = 267; x <= 310; ++x) start.set_pixel(x, y, 0);
  }
  // Compared as the player sees them: erasing paints colour 2, the same red as the background.
  RgbImage before, after;
  render(start, false, before);
  render(rig.con.adapter(), false, after);
  EXPECT_TRUE(before.rgb == after.rgb) << "the first frame moves a cart or a pendulum away from the starting picture";
}

TEST(ObserverComparison, ShowsSeventyFramesAndNeverReadsTheSeventyFirst) {
  test::Rig rig({.keys = "a", .ahead = ""});
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.graphics_colour(4, 0);
  run_observer_comparison(rig.p.con);
  const auto& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 70u) << "one tick a frame";
  for (const ToneEvent& t : tones) {
    EXPECT_EQ(t.frequency_hz, 300);
    EXPECT_FLOAT_EQ(static_cast<float>(t.duration_ticks), 0.3f);
  }
  EXPECT_FLOAT_EQ(rig.con.data().read_number(), -1.323f) << "the list was not left at the 71st frame";
  EXPECT_EQ(rig.row(23), " Pendolo reale      Pendolo ricostruito ");
  // The boxes that blanked the starting vectors took them out of the text as well.
  for (int r = 15; r <= 20; ++r) EXPECT_EQ(rig.row(r), blank_row()) << "row " << r;
}

TEST(LessonEnd, SoundsThreeFallingSweepsAndLeavesAClearedFortyColumnTextScreen) {
  test::Rig rig({.keys = "a a", .ahead = ""});
  std::string farewell;
  rig.host.on_input_wait = [&](const Adapter&, int wait) {
    if (wait == 2) farewell = rig.row(23);
  };
  show_lesson_end(rig.p.con);
  EXPECT_EQ(farewell, std::string(11, ' ') + "FINE DELLA LEZIONE" + std::string(11, ' '));
  const auto& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 231u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    EXPECT_EQ(tones[i].frequency_hz, 2000 - 25 * static_cast<int>(i % 77)) << "tone " << i + 1;
    EXPECT_FLOAT_EQ(static_cast<float>(tones[i].duration_ticks), 0.1f);
  }
  EXPECT_EQ(rig.con.adapter().mode, ScreenMode::Text);
  EXPECT_EQ(rig.con.adapter().columns, 40);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.row(r), blank_row()) << "row " << r;
  EXPECT_EQ(rig.host.caption().english.back(),
            "Next: the question about resetting the leaderboard, then the program ends.");
}

// Without the reset question after it, the lesson's last caption says the program ends next.
TEST(LessonEnd, SaysTheProgramEndsWhenNoResetQuestionFollows) {
  test::Rig rig({.keys = "a a", .ahead = ""});
  std::vector<std::string> english, italian;
  rig.host.on_input_wait = [&](const Adapter&, int wait) {
    if (wait == 2) english = rig.host.caption().english, italian = rig.host.caption().italian;
  };
  show_lesson_end(rig.p.con, true);
  ASSERT_FALSE(english.empty());
  EXPECT_EQ(english.back(), "Next, the program ends.");
  EXPECT_EQ(italian.back(), "Poi il programma finisce.");
}

TEST(Lesson, ShowsTheSameScreensTheSecondTimeAndReturnsToACleanTextScreen) {
  test::Rig rig({.keys = keys(2 * kLessonWaits), .ahead = ""});
  load_lesson_pictures(rig.p.con, rig.p.lesson);
  std::vector<Adapter> shots;
  rig.host.on_input_wait = [&](const Adapter& screen, int) { shots.push_back(screen); };
  run_lesson(rig.p.con, rig.p.lesson);
  for (int r = 1; r <= 25; ++r) ASSERT_EQ(rig.row(r), blank_row()) << "row " << r << " after the lesson";
  EXPECT_EQ(rig.con.adapter().columns, 40);
  run_lesson(rig.p.con, rig.p.lesson);
  ASSERT_EQ(shots.size(), static_cast<std::size_t>(2 * kLessonWaits));
  for (int i = 0; i < kLessonWaits; ++i) {
    const Adapter& first = shots[static_cast<std::size_t>(i)];
    const Adapter& second = shots[static_cast<std::size_t>(i + kLessonWaits)];
    EXPECT_EQ(first.mode, second.mode) << "wait " << i + 1;
    EXPECT_TRUE(first.graphics == second.graphics) << "the second lesson differs at wait " << i + 1;
    EXPECT_TRUE(first.graphics_text == second.graphics_text) << "the second lesson's text differs at wait " << i + 1;
  }
}

}  // namespace
}  // namespace morbi
