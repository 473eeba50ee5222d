/*
 * Paints caption lines into an RGB image in plain memory: the whole image is filled with the
 * background first, then each character is decoded, mapped to a font glyph and its set bits
 * written pixel by pixel through put().
 */
#include "hosts/sdl/caption_bar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/cp437.h"
#include "console/font8x8.h"

namespace morbi {
namespace {

// The byte the font shows for one character of a caption line.
std::uint8_t glyph_of(char32_t code_point) {
  if (code_point < 0x20 || code_point == 0x7F) return ' ';
  const int byte = code_point == kBrokenUtf8 ? -1 : unicode_to_cp437(code_point);
  return byte < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(byte);
}

void put(RgbImage& out, int x, int y, const Rgb& c) {
  // No bounds check here: callers keep x below kBarWidth and y below kBarHeight. Pixel (2, 1)
  // starts at byte (640 + 2) * 3 = 1926.
  std::uint8_t* p = out.rgb.data() + (static_cast<std::size_t>(y) * kBarWidth + static_cast<std::size_t>(x)) * 3;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

}  // namespace

void compose_caption_bar(const std::vector<std::string>& lines, RgbImage& out) {
  const CaptionBarColours& colours = kCaptionBarColours;
  out.width = kBarWidth;
  out.height = kBarHeight;
  out.rgb.resize(static_cast<std::size_t>(kBarWidth) * kBarHeight * 3);
  for (int y = 0; y < kBarHeight; ++y)
    for (int x = 0; x < kBarWidth; ++x) put(out, x, y, colours.background);

  for (std::size_t line = 0; line < lines.size() && line < static_cast<std::size_t>(kCaptionLines); ++line) {
    const Rgb& ink = line == 0 ? colours.instruction : colours.context;
    const std::string_view text = lines[line];
    int column = 0;
    // next_code_point() moves i past the bytes it read, so a two-byte letter still takes one
    // column.
    for (std::size_t i = 0; i < text.size() && column < kCaptionColumns; ++column) {
      const auto& glyph = kFont8x8[glyph_of(next_code_point(text, i))];
      const int x0 = column * kBarCellWidth;
      const int y0 = static_cast<int>(line) * kBarCellHeight;
      for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 8; ++bit)
          if (glyph[static_cast<std::size_t>(row)] & (0x80 >> bit)) {
            // Glyph row 3 of the second line lands on y = 16 + 6 = 22 and on 23.
            put(out, x0 + bit, y0 + 2 * row, ink);
            put(out, x0 + bit, y0 + 2 * row + 1, ink);
          }
    }
  }
}

}  // namespace morbi
