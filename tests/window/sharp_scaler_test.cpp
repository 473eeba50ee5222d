// The window's own scaler against the picture SDL's renderer makes of the same image (the path a
// graphics processor takes, here on SDL's software renderer): within one level per colour.
#include "hosts/sdl/sharp_scaler.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "console/render.h"
#include "hosts/sdl/caption_bar.h"
#include "hosts/sdl/renderer_picture.h"
#include "hosts/sdl/window_layout.h"

namespace morbi {
namespace {

// Adapter memory full of edges: every pixel differs from its neighbours more often than a game
// screen does, so any misplaced weight shows.
Adapter busy_screen(ScreenMode mode, int columns) {
  Adapter screen;
  screen.mode = mode;
  screen.columns = columns;
  screen.background = 1;
  screen.palette = 1;
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
  for (auto& byte : screen.graphics) byte = next();
  for (std::size_t i = 0; i < screen.text.size(); i += 2) {
    screen.text[i] = next();
    screen.text[i + 1] = static_cast<std::uint8_t>(next() & 0x7F);
  }
  return screen;
}

RgbImage image_of(const Adapter& screen) {
  RgbImage image;
  render(screen, true, image);
  return image;
}

// The picture as SDL's renderer draws it into an XRGB surface of w × h; with a bar, the picture
// and the bar each in its place of the window's layout.
std::vector<std::uint32_t> renderer_result(const RgbImage& image, int w, int h, const RgbImage* bar = nullptr) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  EXPECT_NE(renderer, nullptr) << SDL_GetError();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  {
    RendererPicture picture;
    RendererPicture bar_picture;
    if (bar) {
      const WindowLayout layout = lay_out_window(w, h, true);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      picture.draw_at(renderer, image, layout.picture);
      bar_picture.draw_at(renderer, *bar, layout.bar);
    } else {
      picture.draw(renderer, image);
    }
    SDL_RenderPresent(renderer);
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * surface->pitch);
      std::copy_n(row, w, pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return pixels;
}

// The largest difference of one colour between two XRGB pictures, and where it is.
struct Difference {
  int most = 0, x = 0, y = 0;
};
Difference compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int w) {
  Difference d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int delta = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      if (delta > d.most)
        d = Difference{delta, static_cast<int>(i % static_cast<std::size_t>(w)),
                       static_cast<int>(i / static_cast<std::size_t>(w))};
    }
  }
  return d;
}

const PixelLayout kXrgb{16, 8, 0, 0};

// `pixels` as the scaler's output: w × h pixels of XRGB, rows of w.
OutputPixels xrgb(std::vector<std::uint32_t>& pixels, int w, int h) {
  return OutputPixels{pixels.data(), w * 4, w, h, kXrgb};
}

std::vector<std::uint32_t> scaled(SharpScaler& scaler, const RgbImage& image, int w, int h,
                                  std::vector<std::uint32_t>& pixels) {
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.draw(image, xrgb(pixels, w, h));
  return pixels;
}

struct Screen {
  const char* name;
  ScreenMode mode;
  int columns;
};
const Screen kScreens[] = {
    {"graphics", ScreenMode::Graphics, 40}, {"text 40", ScreenMode::Text, 40}, {"text 80", ScreenMode::Text, 80}};
// Whole multiples, fractions both ways, letterboxes either side, smaller than the image.
const int kSizes[][2] = {{640, 480}, {1280, 960}, {1920, 1440}, {1000, 750}, {1366, 768},
                         {800, 900}, {333, 250},  {320, 240},   {1919, 1081}};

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
