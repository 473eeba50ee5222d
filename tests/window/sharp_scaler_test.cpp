// The window's own scaler against the picture SDL's renderer makes of the same image (the path a
// graphics processor takes, here on SDL's software renderer): within one level per colour.
#include "hosts/sdl/sharp_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/kit/render.h"
#include "hosts/sdl/caption_bar.h"
#include "hosts/sdl/window_layout.h"
#include "tests/window/scaler_pictures.h"

namespace morbi {
namespace {

using namespace scaler_pictures;

TEST(SharpScaler, MatchesTheRendererWithinOneLevel) {
  for (const Screen& screen : kScreens) {
    const RgbImage image = image_of(busy_screen(screen.mode, screen.columns));
    for (const auto& size : kSizes) {
      const int w = size[0], h = size[1];
      SharpScaler scaler;
      std::vector<std::uint32_t> mine;
      scaled(scaler, image, w, h, mine);
      const Difference d = compare(mine, renderer_result(image, w, h), w);
      EXPECT_LE(d.most, 1) << screen.name << " at " << w << "x" << h << ": " << d.most << " levels apart at (" << d.x
                           << ", " << d.y << ")";
    }
  }
}

TEST(SharpScaler, PutsEachColourWhereTheLayoutSays) {
  RgbImage image;
  image.width = 320;
  image.height = 200;
  image.rgb.assign(320 * 200 * 3, 0);
  for (std::size_t i = 0; i < image.rgb.size(); i += 3)
    image.rgb[i] = 0x12, image.rgb[i + 1] = 0x34, image.rgb[i + 2] = 0x56;
  SharpScaler scaler;
  std::vector<std::uint32_t> pixels(640 * 480);
  scaler.draw(image, OutputPixels{pixels.data(), 640 * 4, 640, 480, PixelLayout{0, 8, 16, 0xFF000000u}});
  EXPECT_EQ(pixels[240 * 640 + 320], 0xFF563412u);
}

// The window with the caption bar, as the own scaler draws it: the picture and the bar each into
// its area, and not one pixel outside them (the window draws the black around them itself).
TEST(SharpScaler, DrawsThePictureAndTheBarEachInItsPlace) {
  const RgbImage image = image_of(busy_screen(ScreenMode::Text, 80));
  RgbImage bar;
  compose_caption_bar({"Press any key to continue", "S1 was right of the cart (D); S2 moved left (-)"}, bar);
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  for (const auto& size : kSizes) {
    const int w = size[0], h = size[1];
    const WindowLayout layout = lay_out_window(w, h, true);
    SharpScaler picture, bar_scaler;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kUntouched);
    const ScaledPicture drawn = picture.draw_in(image, xrgb(pixels, w, h), layout.picture);
    EXPECT_TRUE(drawn.picture == layout.picture) << w << "x" << h;
    const std::vector<RowSpan>& spans = drawn.rows;
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].first, layout.picture.y);
    EXPECT_EQ(spans[0].count, layout.picture.h);
    bar_scaler.draw_in(bar, xrgb(pixels, w, h), layout.bar);
    int outside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= layout.picture.x && x < layout.picture.x + layout.picture.w && y >= layout.picture.y &&
                            y < layout.bar.y + layout.bar.h;
        const bool untouched = pixels[static_cast<std::size_t>(y) * w + x] == kUntouched;
        if (inside == untouched) ++outside;
      }
    EXPECT_EQ(outside, 0) << w << "x" << h << ": pixels written outside the areas, or left out inside them";

    // The same window as SDL's renderer draws it, the black around included.
    for (std::uint32_t& p : pixels)
      if (p == kUntouched) p = 0;
    const Difference d = compare(pixels, renderer_result(image, w, h, &bar), w);
    EXPECT_LE(d.most, 1) << w << "x" << h << ": " << d.most << " levels apart at (" << d.x << ", " << d.y << ")";

    // The picture is the one a window of the picture's own size shows without the bar.
    const PictureRect& p = layout.picture;
    if (p.w > 0 && p.h > 0) {
      SharpScaler alone;
      std::vector<std::uint32_t> own;
      scaled(alone, image, p.w, p.h, own);
      int differing = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
          if (own[static_cast<std::size_t>(y) * p.w + x] != pixels[static_cast<std::size_t>(y + p.y) * w + x + p.x])
            ++differing;
      EXPECT_EQ(differing, 0) << w << "x" << h << ": the bar changed the picture";
    }
    // Nothing new, nothing drawn.
    EXPECT_TRUE(picture.draw_in(image, xrgb(pixels, w, h), layout.picture).rows.empty());
    EXPECT_TRUE(bar_scaler.draw_in(bar, xrgb(pixels, w, h), layout.bar).rows.empty());
  }
}

TEST(SharpScaler, LetterboxesAtFourToThree) {
  const struct {
    int w, h;
    PictureRect expected;
  } cases[] = {{640, 480, {0, 0, 640, 480}}, {1920, 1080, {240, 0, 1440, 1080}}, {800, 900, {0, 150, 800, 600}}};
  for (const auto& c : cases) {
    const PictureRect r = letterbox_4_3(c.w, c.h);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
    // The scaler draws there, and says so.
    const RgbImage image = image_of(busy_screen(ScreenMode::Graphics, 40));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h));
    SharpScaler scaler;
    EXPECT_TRUE(scaler.draw(image, xrgb(pixels, c.w, c.h)).picture == c.expected) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace morbi
