// What the window's own scaler writes again when the picture changes: only the rows that show a
// change, everything after its pixels were lost or the window resized, and on a change of screen
// mode only the rows that come out different.
#include "hosts/sdl/sharp_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "hosts/kit/render.h"
#include "tests/window/scaler_pictures.h"

namespace morbi {
namespace {

using namespace scaler_pictures;

// After one change, the scaler writes only rows that show it, and the picture is what a fresh
// scaler makes of the new image.
TEST(SharpScaler, RedrawsOnlyTheRowsThatChanged) {
  for (const auto& size : kSizes) {
    const int w = size[0], h = size[1];
    Adapter screen = busy_screen(ScreenMode::Graphics, 40);
    const RgbImage before = image_of(screen);
    for (int y = 100; y < 108; ++y)
      for (int x = 40; x < 60; ++x) screen.set_pixel(x, y, (screen.pixel(x, y) + 1) & 3);
    const RgbImage after = image_of(screen);

    SharpScaler scaler;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xDEADBEEF);
    const auto& first = scaler.draw(before, xrgb(pixels, w, h)).rows;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].first, 0);
    EXPECT_EQ(first[0].count, h) << "the first picture covers the whole output, letterbox included";
    const std::vector<std::uint32_t> old_picture = pixels;

    const std::vector<RowSpan> spans = scaler.draw(after, xrgb(pixels, w, h)).rows;
    SharpScaler fresh;
    std::vector<std::uint32_t> expected;
    scaled(fresh, after, w, h, expected);
    EXPECT_EQ(compare(pixels, expected, w).most, 0) << w << "x" << h;

    std::set<int> written;
    for (const RowSpan& span : spans)
      for (int y = span.first; y < span.first + span.count; ++y) written.insert(y);
    std::set<int> differing;
    for (int y = 0; y < h; ++y)
      if (!std::equal(old_picture.begin() + static_cast<std::ptrdiff_t>(y) * w,
                      old_picture.begin() + static_cast<std::ptrdiff_t>(y + 1) * w,
                      expected.begin() + static_cast<std::ptrdiff_t>(y) * w))
        differing.insert(y);
    EXPECT_TRUE(std::includes(written.begin(), written.end(), differing.begin(), differing.end())) << w << "x" << h;
    // Eight image rows of the picture's height of 200, and a row of blending either side.
    const int picture_h = letterbox_4_3(w, h).h;
    EXPECT_LE(static_cast<int>(written.size()), 8 * picture_h / 200 + 2) << w << "x" << h;

    EXPECT_TRUE(scaler.draw(after, xrgb(pixels, w, h)).rows.empty()) << "nothing changed, nothing written";
  }
}

// Lone changed rows, each between unchanged ones, and two changed neighbours; then the same
// lone row changed in one draw after another (a blinking cursor): every output row that blends
// a changed image row with an unchanged one shows both as a fresh scaler would, at whole and
// fractional multiples alike.
TEST(SharpScaler, LoneChangedRowsBlendWithTheirUnchangedNeighbours) {
  const std::vector<std::vector<int>> changes = {{0, 3, 50, 51, 97, 150, 198, 199}, {97}, {97}, {96, 97}, {199}};
  for (const auto& size : kSizes) {
    const int w = size[0], h = size[1];
    Adapter screen = busy_screen(ScreenMode::Graphics, 40);
    SharpScaler scaler;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    scaler.draw(image_of(screen), xrgb(pixels, w, h));
    for (const std::vector<int>& rows : changes) {
      for (const int y : rows)
        for (int x = 0; x < 320; x += 3) screen.set_pixel(x, y, (screen.pixel(x, y) + 1) & 3);
      const RgbImage after = image_of(screen);
      scaler.draw(after, xrgb(pixels, w, h));
      SharpScaler fresh;
      std::vector<std::uint32_t> expected;
      scaled(fresh, after, w, h, expected);
      EXPECT_EQ(compare(pixels, expected, w).most, 0)
          << w << "x" << h << " after a change of " << rows.size() << " rows";
    }
  }
}

TEST(SharpScaler, DrawsEverythingAgainAfterForgetOrANewSize) {
  const RgbImage image = image_of(busy_screen(ScreenMode::Text, 80));
  SharpScaler scaler;
  std::vector<std::uint32_t> pixels(1280 * 960);
  scaler.draw(image, xrgb(pixels, 1280, 960));
  std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);  // a desktop that lost the window's pixels
  scaler.forget();
  const auto& spans = scaler.draw(image, xrgb(pixels, 1280, 960)).rows;
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].count, 960);
  EXPECT_LE(compare(pixels, renderer_result(image, 1280, 960), 1280).most, 1);

  std::vector<std::uint32_t> wider(1600 * 960, 0xFFFFFFFFu);
  const auto& again = scaler.draw(image, xrgb(wider, 1600, 960)).rows;
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].count, 960);
  EXPECT_EQ(wider[0] & 0xFFFFFF, 0u) << "the letterbox is black";
  EXPECT_LE(compare(wider, renderer_result(image, 1600, 960), 1600).most, 1);

  std::vector<std::uint32_t> speck(1, 0xFFFFFFFFu);  // too small for any of the picture: black
  const auto& tiny = scaler.draw(image, xrgb(speck, 1, 1)).rows;
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(speck[0] & 0xFFFFFF, 0u);
}

// From the graphics screen to the 80-column text screen (another image size) on the same window:
// the rows both show black are left alone, the others are what a fresh scaler draws.
TEST(SharpScaler, AChangeOfScreenModeWritesOnlyTheRowsThatDiffer) {
  Adapter graphics = busy_screen(ScreenMode::Graphics, 40);
  graphics.background = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) graphics.set_pixel(x, y, 0);
  Adapter text = busy_screen(ScreenMode::Text, 80);
  for (std::size_t i = 0; i < 12 * 80 * 2; ++i) text.text[i] = 0;  // 12 blank rows of cells on black
  const RgbImage before = image_of(graphics);
  const RgbImage after = image_of(text);

  SharpScaler scaler;
  std::vector<std::uint32_t> pixels(1280 * 960);
  scaler.draw(before, xrgb(pixels, 1280, 960));
  const std::vector<RowSpan> spans = scaler.draw(after, xrgb(pixels, 1280, 960)).rows;
  SharpScaler fresh;
  std::vector<std::uint32_t> expected;
  scaled(fresh, after, 1280, 960, expected);
  EXPECT_EQ(compare(pixels, expected, 1280).most, 0);
  int written = 0;
  for (const RowSpan& span : spans) {
    EXPECT_GE(span.first, 96 * 960 / 200 - 1) << "a row black on both screens was written";
    written += span.count;
  }
  EXPECT_GT(written, 400);
}

}  // namespace
}  // namespace morbi
