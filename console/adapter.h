// The display adapter's memory, kept as bytes the way the program's picture files expect it.
//
// Text pages hold character/attribute pairs, row after row (a row is columns × 2 bytes).
// The graphics buffer is the 16 KiB interleaved layout: even pixel rows from byte 0, odd rows
// from byte 8192, 80 bytes a row, 4 pixels a byte with the leftmost pixel in the high bits.
#pragma once

#include <array>
#include <cstdint>

namespace morbi {

enum class ScreenMode : std::uint8_t { Text, Graphics };

inline constexpr int kTextRows = 25;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
inline constexpr int kGraphicsBytes = 16384;
inline constexpr int kOddRowsOffset = 8192;
inline constexpr int kGraphicsRowBytes = 80;
inline constexpr int kTextPageBytes = 4000;  // 25 rows × 80 columns × 2

struct Adapter {
  ScreenMode mode = ScreenMode::Text;
  int columns = 40;  // 40 or 80 in text mode; the graphics text grid is always 40

  std::array<std::uint8_t, kTextPageBytes> text{};
  std::array<std::uint8_t, kGraphicsBytes> graphics{};

  // Characters printed into the 40 × 25 cells of the graphics screen since the last clear
  // (0 where nothing was printed); only the text dumps of the script host read them.
  std::array<std::uint8_t, 40 * kTextRows> graphics_text{};

  std::uint8_t border = 0;
  std::uint8_t background = 0;  // graphics colour 0, any of the 16 colours
  std::uint8_t palette = 0;     // graphics palette 0 (green, red, brown) or 1 (cyan, magenta, white)

  int cursor_row = 1;  // 1-based
  int cursor_col = 1;  // 1-based
  bool cursor_visible = false;

  // Bumped on every change of what the screen shows, so a host presents only changed frames.
  std::uint64_t generation = 0;

  /// Colour 0–3 of a graphics pixel; (x, y) must lie on the screen.
  int pixel(int x, int y) const {
    const int offset = (y & 1) * kOddRowsOffset + (y >> 1) * kGraphicsRowBytes + (x >> 2);
    const int shift = 6 - 2 * (x & 3);
    return (graphics[static_cast<std::size_t>(offset)] >> shift) & 3;
  }
  void set_pixel(int x, int y, int colour) {
    const int offset = (y & 1) * kOddRowsOffset + (y >> 1) * kGraphicsRowBytes + (x >> 2);
    const int shift = 6 - 2 * (x & 3);
    auto& byte = graphics[static_cast<std::size_t>(offset)];
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((colour & 3) << shift));
  }
  /// Character and attribute of a text cell (1-based row and column of the current width).
  std::uint8_t text_char(int row, int col) const {
    return text[static_cast<std::size_t>(((row - 1) * columns + (col - 1)) * 2)];
  }
  std::uint8_t text_attr(int row, int col) const {
    return text[static_cast<std::size_t>(((row - 1) * columns + (col - 1)) * 2 + 1)];
  }
};

}  // namespace morbi
