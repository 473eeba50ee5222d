// Where the window puts the picture and the caption bar, for window sizes a desktop gives.
#include "hosts/sdl/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hosts/sdl/sdl_display.h"

namespace morbi {
namespace {

void expect_rect(const PictureRect& got, const PictureRect& want, const char* what, int w, int h) {
  EXPECT_TRUE(got == want) << what << " in " << w << "x" << h << ": " << got.x << "," << got.y << " " << got.w << "x"
                           << got.h << " instead of " << want.x << "," << want.y << " " << want.w << "x" << want.h;
}

TEST(WindowLayout, ThePictureAndTheBarBelowItAtItsWidth) {
  // Worked out by hand: the bar is 48/640 of the picture's width high, the two centred together.
  const struct {
    int w, h;
    PictureRect picture, bar;
  } cases[] = {
      {960, 792, {0, 0, 960, 720}, {0, 720, 960, 72}},          // --scale 3 with the bar
      {640, 528, {0, 0, 640, 480}, {0, 480, 640, 48}},          // --scale 2: the bar 1:1
      {1920, 1080, {305, 0, 1310, 982}, {305, 982, 1310, 98}},  // full screen on 16:9
      {1280, 1024, {19, 0, 1242, 931}, {19, 931, 1242, 93}},    // full screen on 5:4
      {1000, 1200, {0, 187, 1000, 750}, {0, 937, 1000, 75}},    // a tall window
      {320, 240, {14, 0, 291, 218}, {14, 218, 291, 22}},        // the smallest window
  };
  for (const auto& c : cases) {
    const WindowLayout layout = lay_out_window(c.w, c.h, true);
    expect_rect(layout.picture, c.picture, "the picture", c.w, c.h);
    expect_rect(layout.bar, c.bar, "the bar", c.w, c.h);
  }
}

TEST(WindowLayout, AtAnySizeThePictureKeepsFourToThreeAndTheBarNeverCoversIt) {
  for (int w = 200; w <= 2000; w += 37)
    for (int h = 150; h <= 1500; h += 29) {
      const WindowLayout l = lay_out_window(w, h, true);
      const PictureRect& p = l.picture;
      const PictureRect& b = l.bar;
      ASSERT_EQ(p.h, p.w * 3 / 4) << w << "x" << h;
      ASSERT_EQ(b.x, p.x);
      ASSERT_EQ(b.w, p.w) << "the bar is as wide as the picture";
      ASSERT_EQ(b.y, p.y + p.h) << "the bar lies right under the picture, over none of it";
      ASSERT_EQ(b.h, caption_bar_height(p.w));
      ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= w && b.y + b.h <= h) << w << "x" << h;
      // As large as the window allows: one more pixel of width would not fit.
      const int wider = p.w + 1;
      ASSERT_TRUE(wider > w || wider * 3 / 4 + caption_bar_height(wider) > h) << w << "x" << h;
      ASSERT_LE(std::abs((w - p.w) - 2 * p.x), 1) << "centred across";
      ASSERT_LE(std::abs((h - p.h - b.h) - 2 * p.y), 1) << "centred down";
      // Without the bar, the picture as ever.
      const WindowLayout alone = lay_out_window(w, h, false);
      ASSERT_TRUE(alone.picture == letterbox_4_3(w, h));
      ASSERT_EQ(alone.bar.h, 0);
    }
}

TEST(WindowLayout, TheWindowGrowsByTheBarAtItsScale) {
  int w = 0, h = 0;
  const struct {
    int scale;
    bool bar;
    int w, h;
  } scaled[] = {
      {1, false, 320, 240}, {2, true, 640, 528}, {3, true, 960, 792}, {4, true, 1280, 1056}, {8, false, 2560, 1920}};
  for (const auto& c : scaled) {
    scaled_window_size(c.scale, c.bar, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h) << "--scale " << c.scale;
    // The picture in such a window is the scale's own, pixel for pixel.
    const WindowLayout l = lay_out_window(w, h, c.bar);
    expect_rect(l.picture, PictureRect{0, 0, 320 * c.scale, 240 * c.scale}, "the scaled picture", w, h);
  }
  // The default window: the largest whole multiple that fits the usable desktop, bar included.
  const struct {
    int usable_w, usable_h;
    bool bar;
    int w, h;
  } defaults[] = {{1280, 976, false, 1280, 960}, {1280, 976, true, 960, 792}, {1920, 1032, true, 960, 792},
                  {1366, 720, true, 640, 528},   {800, 500, true, 320, 264},  {300, 200, true, 320, 264},
                  {2560, 1392, true, 1280, 1056}};
  for (const auto& c : defaults) {
    default_window_size(c.usable_w, c.usable_h, w, h, c.bar);
    EXPECT_EQ(w, c.w) << c.usable_w << "x" << c.usable_h << (c.bar ? " with the bar" : "");
    EXPECT_EQ(h, c.h) << c.usable_w << "x" << c.usable_h << (c.bar ? " with the bar" : "");
  }
}

// On a laptop's or a projector's screen the window fills what it can: a 1024×768 projector
// (720 rows usable under the title bar) gets an 872×654 picture and its 65-row bar, not the
// 640×528 of the whole multiple; never less than that multiple, and a 4:3 picture exactly.
TEST(WindowLayout, ASmallScreenGetsTheLargestWindowThatFits) {
  const struct {
    int usable_w, usable_h;
    bool bar;
    int w, h;
  } cases[] = {
      {1024, 720, true, 872, 719}, {1024, 720, false, 960, 720}, {1366, 720, true, 872, 719},
      {1366, 688, true, 832, 686}, {800, 552, true, 668, 551},   {800, 552, false, 736, 552},
      {640, 528, true, 640, 528},  {300, 200, true, 320, 264},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.usable_w) + "x" + std::to_string(c.usable_h) + (c.bar ? " with the bar" : ""));
    int w = 0, h = 0;
    default_window_size(c.usable_w, c.usable_h, w, h, c.bar, true);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    const WindowLayout l = lay_out_window(w, h, c.bar);
    EXPECT_EQ(l.picture.w * 3, l.picture.h * 4) << "the picture is not 4:3";
    EXPECT_EQ(l.picture.h + l.bar.h, h) << "the window has rows the picture and the bar do not fill";
  }
}

// A window shrunk by accident is remembered at the picture's full 640×480 (and the bar below);
// a larger one as it was; none as none.
TEST(WindowLayout, ARememberedWindowIsNeverSmallerThanTheScreensOwnColumns) {
  const struct {
    bool bar;
    int w, h, remembered_w, remembered_h;
  } cases[] = {
      {true, 330, 280, 640, 528}, {false, 330, 280, 640, 480}, {true, 1000, 300, 1000, 528},
      {true, 500, 900, 640, 900}, {true, 960, 792, 960, 792},  {true, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    remembered_window_size(c.bar, w, h);
    EXPECT_EQ(w, c.remembered_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.remembered_h) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace morbi
