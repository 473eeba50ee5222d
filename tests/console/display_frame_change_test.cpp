// When a host draws a frame: only when the picture it last showed is out of date.
#include "hosts/kit/frame_change.h"

#include <gtest/gtest.h>

namespace morbi {
namespace {

Adapter graphics_screen() {
  Adapter screen;
  screen.mode = ScreenMode::Graphics;
  return screen;
}

// The host's cycle: ask wanted(), draw, then report to shown() the cursor phase that was drawn.
TEST(FrameChange, AStillScreenIsShownOnceAndAgainOnlyWhenItChangesOrTheHostAsks) {
  FrameChange frame;
  Adapter screen = graphics_screen();
  EXPECT_TRUE(frame.wanted(screen, 0.0)) << "nothing shown yet";
  frame.shown(screen, frame.cursor_on(screen, 0.0));
  EXPECT_FALSE(frame.wanted(screen, 0.0));
  EXPECT_FALSE(frame.wanted(screen, 10.0)) << "a graphics screen does not blink";
  // The generation number is how a change in the screen is noticed; here it is raised by hand,
  // with no drawing done.
  ++screen.generation;
  EXPECT_TRUE(frame.wanted(screen, 10.0)) << "the program drew";
  frame.shown(screen, true);
  EXPECT_FALSE(frame.wanted(screen, 10.0));
  frame.show_again();
  EXPECT_TRUE(frame.wanted(screen, 10.0)) << "the window was exposed";
  frame.shown(screen, true);
  EXPECT_FALSE(frame.wanted(screen, 10.0)) << "one frame answers the host's asking";
}

// One whole blink lasts 0.54 s, so 0.55 s is 0.01 s into the second lit half.
TEST(FrameChange, AVisibleCursorWantsAFrameAtEachTurnOfTheBlink) {
  FrameChange frame;
  Adapter screen;  // text, 40 columns
  screen.cursor_visible = true;
  // The blink is on for 0.27 s, then off for 0.27 s.
  const struct {
    double t;
    bool cursor_on;
  } phases[] = {{0.0, true}, {0.26, true}, {0.28, false}, {0.53, false}, {0.55, true}};
  for (const auto& p : phases) EXPECT_EQ(frame.cursor_on(screen, p.t), p.cursor_on) << p.t;
  // Shown at 0.1 s in the lit half, the frame holds until 0.27 s; the generation never changes
  // here, so the phase alone asks for a new one.
  frame.shown(screen, frame.cursor_on(screen, 0.1));
  EXPECT_FALSE(frame.wanted(screen, 0.26)) << "the same phase";
  EXPECT_TRUE(frame.wanted(screen, 0.28)) << "the cursor turned off";
  frame.shown(screen, frame.cursor_on(screen, 0.28));
  EXPECT_FALSE(frame.wanted(screen, 0.53));
  EXPECT_TRUE(frame.wanted(screen, 0.55)) << "the cursor turned on again";
}

TEST(FrameChange, HiddenCursorBlinksOnlyWithABlinkingCharacter) {
  FrameChange frame;
  Adapter screen;
  // 0.3 s falls in the dark half, yet with no visible cursor and no blinking character the answer
  // stays true.
  EXPECT_TRUE(frame.cursor_on(screen, 0.3)) << "a screen that does not blink is always drawn in full";
  frame.shown(screen, true);
  EXPECT_FALSE(frame.wanted(screen, 0.3));
  screen.text[1] = 0x87;  // the first cell's attribute with the blink bit
  // Writing to the text memory directly does not raise the generation, so the test does.
  ++screen.generation;
  // The new generation is reported as shown, lit, before the next question, so only the turn to
  // the dark half at 0.3 s can want a frame.
  frame.shown(screen, frame.cursor_on(screen, 0.1));
  EXPECT_TRUE(frame.blinks(screen));
  EXPECT_TRUE(frame.wanted(screen, 0.3)) << "the blinking character turned off";
}

}  // namespace
}  // namespace morbi
