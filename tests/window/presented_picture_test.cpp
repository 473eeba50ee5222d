// When the window wants a frame and when one may start: after a presented frame, the next waits
// for the screen to change and for most of a refresh, and a costly frame keeps the next out of a
// timed wait's last moments.
#include "hosts/sdl/presented_picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morbi {
namespace {

// The graphics screen: no cursor, nothing blinks.
Adapter still_screen() {
  Adapter screen;
  screen.mode = ScreenMode::Graphics;
  return screen;
}

TEST(PresentedPicture, AFrameIsWantedUntilOneIsPresentedAndAgainAfterAChange) {
  Adapter screen = still_screen();
  PresentedPicture picture;
  EXPECT_TRUE(picture.wanted(screen, 0.0)) << "nothing shown yet";
  EXPECT_FALSE(std::isfinite(picture.due_s(1.0 / 60))) << "the first frame is due at once";
  const RgbImage& image = picture.draw(screen, 0.5, Palette::Standard);
  EXPECT_EQ(image.width, kGraphicsWidth);
  picture.presented(screen, 0.5, 0.504);
  EXPECT_FALSE(picture.wanted(screen, 0.6));
  EXPECT_FALSE(picture.blinks(screen));

  ++screen.generation;  // the program drew
  EXPECT_TRUE(picture.wanted(screen, 0.6));
  picture.draw(screen, 0.6, Palette::Standard);
  picture.presented(screen, 0.6, 0.601);
  EXPECT_FALSE(picture.wanted(screen, 0.7));
  picture.show_again();  // the window was exposed
  EXPECT_TRUE(picture.wanted(screen, 0.7));
}

TEST(PresentedPicture, TheNextFrameIsDueAfterMostOfARefreshAndFitsBeforeTheDeadline) {
  const Adapter screen = still_screen();
  PresentedPicture picture;
  picture.draw(screen, 1.0, Palette::Bright);
  picture.presented(screen, 1.0, 1.004);
  EXPECT_DOUBLE_EQ(picture.cost_s(), 0.004);
  EXPECT_DOUBLE_EQ(picture.due_s(0.02), 1.004 + 0.018);  // 0.9 of a 50 Hz refresh

  // At 1.010 the 4 ms frame has faded to 4 × 2^-0.006 ≈ 3.98 ms; with the 2 ms margin a frame
  // needs 5.98 ms before the deadline, or the refresh's wait if that is longer.
  const struct {
    double deadline_s, refresh_s;
    bool fits;
  } cases[] = {{1.0160, 0.0, true}, {1.0159, 0.0, false}, {1.0300, 0.0167, true}, {1.0260, 0.0167, false}};
  for (const auto& c : cases)
    EXPECT_EQ(picture.fits(1.010, c.deadline_s, c.refresh_s), c.fits)
        << "deadline " << c.deadline_s << ", refresh " << c.refresh_s;
}

}  // namespace
}  // namespace morbi
