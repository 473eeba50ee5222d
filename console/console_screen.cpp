// The text side of the screen: modes, colours, the cursor, printing with wrapping and scrolling,
// and text on the graphics screen.
#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/font8x8.h"
#include "console/number_form.h"

namespace morbi {
namespace {

constexpr int kGraphicsTextColumns = 40;
constexpr std::uint8_t kBlank = ' ';

// Two bits of colour 3 for every lit pixel of a glyph half (4 pixels).
constexpr std::uint8_t expand_nibble(unsigned nibble) {
  std::uint8_t out = 0;
  for (int k = 0; k < 4; ++k)
    if (nibble & (8u >> k)) out = static_cast<std::uint8_t>(out | (3 << (6 - 2 * k)));
  return out;
}

std::uint8_t* graphics_row(Adapter& screen, int y) {
  return screen.graphics.data() + (y & 1) * kOddRowsOffset + (y >> 1) * kGraphicsRowBytes;
}

}  // namespace

void Console::screen_mode(ScreenMode mode) {
  // The text screen comes back from graphics with 40 columns; the graphics text grid is 40.
  if (mode == ScreenMode::Graphics || screen_.mode == ScreenMode::Graphics) screen_.columns = 40;
  screen_.mode = mode;
  clear();
}

void Console::set_width(int columns) {
  if (columns != 40 && columns != 80)
    throw ConsoleError("screen width " + std::to_string(columns) + ": the screen has 40 or 80 columns");
  // The graphics screen keeps its 40-column text grid; only the text screen changes width.
  if (screen_.mode == ScreenMode::Text) screen_.columns = columns;
  clear();
}

void Console::text_colour(int foreground, int background, std::optional<int> border) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    throw ConsoleError("text colour " + std::to_string(foreground) + " on " + std::to_string(background) +
                       ": foreground 0-31, background 0-15");
  // Foregrounds 16–31 are the blinking forms of 0–15; backgrounds take the dark eight.
  text_attribute_ =
      static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) | (foreground >= 16 ? 0x80 : 0));
  if (border) screen_.border = static_cast<std::uint8_t>(*border & 15);
  changed();
}

void Console::graphics_colour(int background, int palette) {
  if (background < 0 || palette < 0)
    throw ConsoleError("graphics colour " + std::to_string(background) + ", palette " + std::to_string(palette) +
                       ": both must be 0 or more");
  // As on the adapter, the background is taken modulo 16 and an odd palette number is palette 1.
  screen_.background = static_cast<std::uint8_t>(background & 15);
  screen_.palette = static_cast<std::uint8_t>(palette & 1);
  changed();
}

void Console::clear() {
  if (screen_.mode == ScreenMode::Text) {
    for (std::size_t i = 0; i < screen_.text.size(); i += 2) {
      screen_.text[i] = kBlank;
      screen_.text[i + 1] = text_attribute_;
    }
  } else {
    screen_.graphics.fill(0);
    screen_.graphics_text.fill(0);
  }
  screen_.cursor_row = 1;
  screen_.cursor_col = 1;
  pending_wrap_ = false;
  changed();
}

void Console::locate(int row, int col, std::optional<bool> cursor_visible) {
  if (row < 1 || row > kTextRows || col < 1 || col > text_columns())
    throw ConsoleError("cursor position row " + std::to_string(row) + ", column " + std::to_string(col) +
                       " is off the " + std::to_string(text_columns()) + "-column screen");
  screen_.cursor_row = row;
  screen_.cursor_col = col;
  if (cursor_visible) screen_.cursor_visible = *cursor_visible;
  pending_wrap_ = false;
  changed();
}

void Console::print(std::string_view cp437, LineEnd end) {
  const int columns = text_columns();
  if (!cp437.empty()) {
    // A string that does not fit the rest of the row starts on the next one; a longer string
    // than a whole row then runs on character by character.
    if (pending_wrap_ || (screen_.cursor_col > 1 && screen_.cursor_col - 1 + static_cast<long>(cp437.size()) > columns))
      new_line();
    for (const char c : cp437) put_char(static_cast<std::uint8_t>(c));
  }
  // After a print that filled the last column the wrap is still pending, so the line end
  // performs it: a full row with a line end moves down once.
  if (end == LineEnd::Yes) new_line();
  changed();
}

void Console::print_number(float value, LineEnd end) { print(number_form(value), end); }

void Console::print_formatted(std::string_view format, float value, LineEnd end) {
  print(formatted_number(format, value), end);
}

// Writes one character at the cursor and moves on; filling the last column leaves the move to
// the next row pending until something more is printed.
void Console::put_char(std::uint8_t c) {
  if (pending_wrap_) new_line();
  const int row = screen_.cursor_row;
  const int col = screen_.cursor_col;
  if (screen_.mode == ScreenMode::Text) {
    const auto cell = static_cast<std::size_t>(((row - 1) * screen_.columns + (col - 1)) * 2);
    screen_.text[cell] = c;
    screen_.text[cell + 1] = text_attribute_;
  } else {
    paint_graphics_cell(row, col, c);
  }
  if (col >= text_columns()) {
    pending_wrap_ = true;
  } else {
    screen_.cursor_col = col + 1;
  }
}

void Console::new_line() {
  pending_wrap_ = false;
  screen_.cursor_col = 1;
  if (screen_.cursor_row >= kTextRows) {
    scroll_up();
  } else {
    ++screen_.cursor_row;
  }
}

// The whole screen moves up one row; the new bottom row is blank (text: in the current colours).
void Console::scroll_up() {
  if (screen_.mode == ScreenMode::Text) {
    const auto row_bytes = static_cast<std::size_t>(screen_.columns * 2);
    std::memmove(screen_.text.data(), screen_.text.data() + row_bytes, row_bytes * (kTextRows - 1));
    std::uint8_t* last = screen_.text.data() + row_bytes * (kTextRows - 1);
    for (std::size_t i = 0; i < row_bytes; i += 2) {
      last[i] = kBlank;
      last[i + 1] = text_attribute_;
    }
  } else {
    constexpr int kCell = 8;
    for (int y = 0; y + kCell < kGraphicsHeight; ++y)
      std::memcpy(graphics_row(screen_, y), graphics_row(screen_, y + kCell), kGraphicsRowBytes);
    for (int y = kGraphicsHeight - kCell; y < kGraphicsHeight; ++y)
      std::memset(graphics_row(screen_, y), 0, kGraphicsRowBytes);
    auto& cells = screen_.graphics_text;
    std::memmove(cells.data(), cells.data() + kGraphicsTextColumns, kGraphicsTextColumns * (kTextRows - 1));
    std::fill(cells.end() - kGraphicsTextColumns, cells.end(), 0);
  }
  changed();
}

// A character on the graphics screen paints its whole 8×8 cell: glyph pixels in colour 3, the
// rest in colour 0.
void Console::paint_graphics_cell(int row, int col, std::uint8_t c) {
  screen_.graphics_text[static_cast<std::size_t>((row - 1) * kGraphicsTextColumns + (col - 1))] = c;
  if (!paints_) return;
  const auto& glyph = kFont8x8[c];
  for (int gy = 0; gy < 8; ++gy) {
    std::uint8_t* bytes = graphics_row(screen_, (row - 1) * 8 + gy) + (col - 1) * 2;
    const std::uint8_t bits = glyph[static_cast<std::size_t>(gy)];
    bytes[0] = expand_nibble(bits >> 4);
    bytes[1] = expand_nibble(bits & 15);
  }
}

// A character stays while every pixel of its glyph is still colour 3 and the cell is not colour 3
// all over: a box, a sprite, a fill or a loaded picture that paints over the glyph takes it away,
// while a thin mark drawn into the blank around it (a hat, a bracket) leaves it readable.
void Console::forget_covered_text(int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, kGraphicsWidth - 1);
  bottom = std::min(bottom, kGraphicsHeight - 1);
  if (right < left || bottom < top) return;
  for (int row = top / 8 + 1; row <= bottom / 8 + 1; ++row)
    for (int col = left / 8 + 1; col <= right / 8 + 1; ++col) {
      auto& c = screen_.graphics_text[static_cast<std::size_t>((row - 1) * kGraphicsTextColumns + (col - 1))];
      if (c == 0) continue;
      const auto& glyph = kFont8x8[c];
      bool ink_shown = true;
      bool all_ink = true;
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
          const bool ink = (glyph[static_cast<std::size_t>(gy)] >> (7 - gx)) & 1;
          const bool lit = screen_.pixel((col - 1) * 8 + gx, (row - 1) * 8 + gy) == 3;
          if (ink && !lit) ink_shown = false;
          if (!lit) all_ink = false;
        }
      if (!ink_shown || all_ink) c = 0;
    }
}

}  // namespace morbi
