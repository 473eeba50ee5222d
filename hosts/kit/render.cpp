/*
 * Turns the adapter's memory into packed RGB bytes, three per pixel, rows from the top with no
 * padding. The screen's mode picks the graphics or the text path; both size the image first,
 * settle their colours, then write the pixels through put. The bright palette is decided here too:
 * the graphics path swaps in high-intensity drawing colours, and both paths choose the background
 * by contrast with what is drawn on it. Nothing is kept between frames but the table of those
 * backgrounds.
 */
#include "hosts/kit/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/font8x8.h"

namespace morbi {
namespace {

constexpr std::array<Rgb, 16> kStandardColours{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Colours 1–3 of the two graphics palettes, as the adapter shows them at low intensity, and
// their high-intensity forms for the bright palette.
constexpr std::array<std::array<int, 3>, 2> kPaletteColours{{{2, 4, 6}, {3, 5, 7}}};
constexpr std::array<std::array<int, 3>, 2> kBrightPaletteColours{{{10, 12, 14}, {11, 13, 15}}};

// For the bright palette: the background to show behind text of colour `foreground` on
// background colour `background` (0-15): its high-intensity form when that is further from
// the text, else itself.
int bright_background(int foreground, int background) {
  // Built once, at the first call, because each contrast needs powers and the text path asks for
  // every cell.
  static const auto table = [] {
    std::array<std::array<std::uint8_t, 16>, 16> t{};
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < 16; ++b) {
        // Setting bit 3 gives the high-intensity form. Black text on 7 moves to 15, which is
        // further from black; white text on 1 keeps 1, since 9 is nearer to white. Backgrounds 8
        // to 15 have the bit already, so they stay as they are.
        const int lifted = b | 8;
        const bool better = contrast_ratio(standard_colour(f), standard_colour(lifted)) >
                            contrast_ratio(standard_colour(f), standard_colour(b));
        t[static_cast<std::size_t>(f)][static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(better ? lifted : b);
      }
    return t;
  }();
  return table[static_cast<std::size_t>(foreground & 15)][static_cast<std::size_t>(background & 15)];
}

constexpr int kCellPixels = 8;

void ensure_size(RgbImage& out, int width, int height) {
  out.width = width;
  out.height = height;
  const auto bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  // An image passed in again at the same size keeps its buffer. The old pixels stay in it, so the
  // caller must write every one.
  if (out.rgb.size() != bytes) out.rgb.resize(bytes);
}

void put(std::uint8_t* p, const Rgb& c) {
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void render_graphics(const Adapter& screen, Palette palette, RgbImage& out) {
  ensure_size(out, kGraphicsWidth, kGraphicsHeight);
  const bool bright = palette == Palette::Bright;
  const auto& slots = (bright ? kBrightPaletteColours : kPaletteColours)[screen.palette & 1];
  // Drawings use three colours on one background, so the background is weighed against the third
  // alone.
  const int background = bright ? bright_background(slots[2], screen.background) : screen.background;
  // Indexed by the two-bit pixel value: 0 is the background, 1 to 3 the palette's colours.
  std::array<Rgb, 4> colours{standard_colour(background), standard_colour(slots[0]), standard_colour(slots[1]),
                             standard_colour(slots[2])};
  // A colour that is the background's own in the standard palette is how the game erases (red
  // on the red scene): it stays the background's in the bright one, or the erased would show.
  if (bright)
    for (std::size_t i = 0; i < 3; ++i)
      if (kPaletteColours[screen.palette & 1][i] == screen.background) colours[i + 1] = colours[0];
  std::uint8_t* p = out.rgb.data();
  for (int y = 0; y < kGraphicsHeight; ++y) {
    // Even rows lie in the first bank and odd rows in a second one, kOddRowsOffset further on. Row
    // 5 is thus the third row of the odd bank: the offset plus 2 × kGraphicsRowBytes.
    const std::uint8_t* row = screen.graphics.data() + (y & 1) * kOddRowsOffset + (y >> 1) * kGraphicsRowBytes;
    for (int b = 0; b < kGraphicsRowBytes; ++b) {
      const std::uint8_t byte = row[b];
      // Each byte holds four pixels, the leftmost in the top two bits: 0x1B gives 0, 1, 2, 3.
      for (int shift = 6; shift >= 0; shift -= 2, p += 3) put(p, colours[(byte >> shift) & 3]);
    }
  }
}

void render_text(const Adapter& screen, bool cursor_on, Palette palette, RgbImage& out) {
  const int columns = screen.columns == 80 ? 80 : 40;
  const int width = columns * kCellPixels;
  ensure_size(out, width, kTextRows * kCellPixels);
  const bool show_cursor = screen.cursor_visible && cursor_on;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < columns; ++col) {
      const std::size_t cell = static_cast<std::size_t>((row * columns + col) * 2);
      const std::uint8_t ch = screen.text[cell];
      const std::uint8_t attr = screen.text[cell + 1];
      const Rgb& fg = standard_colour(attr & 15);
      // Only three bits name the background, because bit 7 is the blink. Attribute 0x9F is colour
      // 15 on 1, blinking.
      const int background = (attr >> 4) & 7;
      const Rgb& bg =
          standard_colour(palette == Palette::Bright ? bright_background(attr & 15, background) : background);
      // Blinking characters go dark in the off phase of the cursor's blink.
      const bool hidden = (attr & 0x80) && !cursor_on;
      // The adapter counts the cursor's row and column from 1, the loops from 0.
      const bool cursor_here = show_cursor && row + 1 == screen.cursor_row && col + 1 == screen.cursor_col;
      const auto& glyph = kFont8x8[ch];
      for (int gy = 0; gy < kCellPixels; ++gy) {
        // The cursor is drawn only in the on phase and characters are hidden only in the off
        // phase, so the two never meet in a cell.
        std::uint8_t bits = hidden ? 0 : glyph[static_cast<std::size_t>(gy)];
        if (cursor_here && gy >= 6) bits = 0xFF;  // the underline cursor
        std::uint8_t* p =
            out.rgb.data() + (static_cast<std::size_t>(row * kCellPixels + gy) * width + col * kCellPixels) * 3;
        // The top bit of a glyph row is its leftmost pixel.
        for (int gx = 0; gx < kCellPixels; ++gx, p += 3) put(p, (bits & (0x80 >> gx)) ? fg : bg);
      }
    }
  }
}

}  // namespace

// The mask keeps the lookup inside the table whatever the index: 16 gives colour 0 again.
const Rgb& standard_colour(int index) { return kStandardColours[static_cast<std::size_t>(index & 15)]; }

float relative_luminance(const Rgb& c) {
  const auto linear = [](std::uint8_t v) {
    const float s = static_cast<float>(v) / 255.0f;
    return s <= 0.03928f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrast_ratio(const Rgb& a, const Rgb& b) {
  const float la = relative_luminance(a);
  const float lb = relative_luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. The added 0.05
  // keeps black from dividing by zero: white to black is 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

void render(const Adapter& screen, bool cursor_on, RgbImage& out, Palette palette) {
  if (screen.mode == ScreenMode::Graphics) {
    render_graphics(screen, palette, out);
  } else {
    render_text(screen, cursor_on, palette, out);
  }
}

}  // namespace morbi
