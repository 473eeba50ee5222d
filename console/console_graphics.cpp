// The graphics screen's drawing: lines, boxes, circles, flood fill, turtle strings, and the
// capture, placement and loading of images in the adapter's own layout.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/turtle_string.h"

namespace morbi {
namespace {

bool on_screen(int x, int y) { return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight; }

// The drawing methods call this before they look at paints_, so a bad colour throws whether or not
// the host shows pixels, and before any pixel changes.
void check_colour(int colour, const char* what) {
  if (colour < 0 || colour > 3)
    throw ConsoleError(std::string(what) + ": colour " + std::to_string(colour) +
                       " is not one of the graphics colours 0-3");
}

// The header words must already be in the image, since both factors come from them. An odd byte
// count rounds up: 5 bytes take 2 + 3 = 5 words.
std::size_t words_for(const SpriteImage& image) {
  const std::size_t bytes = static_cast<std::size_t>(image.row_bytes()) * static_cast<std::size_t>(image.height());
  return 2 + (bytes + 1) / 2;
}

// The circle's vertical radius: the screen's pixels are taller than wide (320×200 on a 4:3
// picture), so a round circle is 5/6 as many pixels high as wide, rounded.
int vertical_radius(int radius) { return (radius * 5 + 3) / 6; }

}  // namespace

void Console::plot(int x, int y, int colour) {
  if (on_screen(x, y)) screen_.set_pixel(x, y, colour);
}

void Console::line(int x1, int y1, int x2, int y2, int colour) {
  check_colour(colour, "line");
  // With no pixels to show, the drawing is skipped but the last point and the generation still
  // move on, so line_to and turtle strings continue from the same place on either kind of host.
  if (!paints_) {
    last_x_ = x2;
    last_y_ = y2;
    return changed();
  }
  // Bresenham's line, both end points included; points off the screen are skipped one by one.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // dy is negative, so error weighs both axes at once and one pass may step x, y or both. From (0,
  // 0) to (4, 2) error starts at 2 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
  int error = dx + dy;
  int x = x1;
  int y = y1;
  while (true) {
    plot(x, y, colour);
    // Tested after plotting, so a line whose ends coincide still gets its one pixel.
    if (x == x2 && y == y2) break;
    const int e2 = 2 * error;
    if (e2 >= dy) {
      error += dy;
      x += sx;
    }
    if (e2 <= dx) {
      error += dx;
      y += sy;
    }
  }
  last_x_ = x2;
  last_y_ = y2;
  changed();
}

void Console::line_to(int x2, int y2, int colour) { line(last_x_, last_y_, x2, y2, colour); }

void Console::box(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x2, y1, x2, y2, colour);
  line(x2, y2, x1, y2, colour);
  line(x1, y2, x1, y1, colour);
  // The fourth side ended at (x1, y1), so the last point is put back to the second corner.
  last_x_ = x2;
  last_y_ = y2;
}

void Console::filled_box(int x1, int y1, int x2, int y2, int colour) {
  check_colour(colour, "filled box");
  // Clipping first keeps set_pixel on the screen. A box wholly outside gives an empty range and
  // paints nothing: x from 330 to 340 becomes left 330, right 319.
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kGraphicsWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kGraphicsHeight - 1);
  if (paints_) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) screen_.set_pixel(x, y, colour);
    forget_covered_text(left, top, right, bottom);
  }
  last_x_ = x2;
  last_y_ = y2;
  changed();
}

void Console::circle(int cx, int cy, int radius, int colour) {
  check_colour(colour, "circle");
  if (radius < 0) throw ConsoleError("circle: radius " + std::to_string(radius) + " is negative");
  if (!paints_) {
    last_x_ = cx;
    last_y_ = cy;
    return changed();
  }
  // Only a quarter of the outline is worked out; the other three are its mirror images.
  const auto plot4 = [&](int x, int y) {
    plot(cx + x, cy + y, colour);
    plot(cx - x, cy + y, colour);
    plot(cx + x, cy - y, colour);
    plot(cx - x, cy - y, colour);
  };
  // The midpoint ellipse, in two regions: where the outline is flatter than 45° and where it
  // is steeper. Doubles hold these small integer sums exactly.
  const double rx2 = static_cast<double>(radius) * radius;
  const int ry = vertical_radius(radius);
  const double ry2 = static_cast<double>(ry) * ry;
  int x = 0;
  int y = ry;
  double px = 0;
  double py = 2 * rx2 * y;
  plot4(x, y);
  // p is the ellipse's equation at (1, ry - 0.5), midway between the two candidates for the next
  // pixel: negative means inside, so y stays. px and py hold 2·ry²·x and 2·rx²·y, and the outline
  // is flatter than 45° while px < py.
  double p = ry2 - rx2 * ry + 0.25 * rx2;
  while (px < py) {
    ++x;
    px += 2 * ry2;
    if (p < 0) {
      p += ry2 + px;
    } else {
      --y;
      py -= 2 * rx2;
      p += ry2 + px - py;
    }
    plot4(x, y);
  }
  // The steep part steps y, so p starts afresh at (x + 0.5, y - 1). Radius 3 has ry 3: the first
  // loop adds (1, 3) and (2, 2) to (0, 3), and this one ends with (3, 1) and (3, 0).
  p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
  while (y > 0) {
    --y;
    py -= 2 * rx2;
    if (p > 0) {
      p += rx2 - py;
    } else {
      ++x;
      px += 2 * ry2;
      p += rx2 - py + px;
    }
    plot4(x, y);
  }
  last_x_ = cx;
  last_y_ = cy;
  changed();
}

void Console::fill(int x, int y, int paint, int border) {
  check_colour(paint, "fill");
  check_colour(border, "fill border");
  if (!paints_) {
    last_x_ = x;
    last_y_ = y;
    return changed();
  }
  if (!on_screen(x, y) || screen_.pixel(x, y) == border) return;
  // Every pixel not of the border colour that is reachable from the seed in the four
  // directions takes the paint; an explicit stack keeps deep regions off the call stack.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(kGraphicsWidth * kGraphicsHeight), 0);
  std::vector<std::pair<int, int>> stack;
  stack.emplace_back(x, y);
  int left = x, right = x, top = y, bottom = y;  // what the paint reached
  seen[static_cast<std::size_t>(y * kGraphicsWidth + x)] = 1;
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    screen_.set_pixel(px, py, paint);
    left = std::min(left, px);
    right = std::max(right, px);
    top = std::min(top, py);
    bottom = std::max(bottom, py);
    const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
    for (const auto& n : next) {
      if (!on_screen(n[0], n[1])) continue;
      auto& mark = seen[static_cast<std::size_t>(n[1] * kGraphicsWidth + n[0])];
      if (mark || screen_.pixel(n[0], n[1]) == border) continue;
      // Marked when pushed, not when painted, so a pixel enters the stack only once. Without the
      // marks, painted pixels that differ from the border colour would be visited again without
      // end.
      mark = 1;
      stack.emplace_back(n[0], n[1]);
    }
  }
  forget_covered_text(left, top, right, bottom);
  last_x_ = x;
  last_y_ = y;
  changed();
}

void Console::turtle(std::string_view commands) {
  for (const TurtleMove& move : parse_turtle(commands)) {
    const int from_x = last_x_;
    const int from_y = last_y_;
    const int to_x = move.absolute ? move.dx : from_x + move.dx;
    const int to_y = move.absolute ? move.dy : from_y + move.dy;
    // line() moves the last point, which is why the start was copied above; the two assignments
    // below then settle where the next move begins, also for moves that draw nothing.
    if (move.draws) line(from_x, from_y, to_x, to_y, move.colour);
    last_x_ = move.comes_back ? from_x : to_x;
    last_y_ = move.comes_back ? from_y : to_y;
  }
  changed();
}

SpriteImage Console::capture(int x1, int y1, int x2, int y2) const {
  if (!on_screen(x1, y1) || !on_screen(x2, y2))
    throw ConsoleError("capture (" + std::to_string(x1) + ", " + std::to_string(y1) + ")-(" + std::to_string(x2) +
                       ", " + std::to_string(y2) + ") reaches off the screen");
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  SpriteImage image;
  image.words = {static_cast<std::uint16_t>(width * 2), static_cast<std::uint16_t>(height)};
  // The header goes in first because words_for reads it; the zeros added here are what the |=
  // below builds on.
  image.words.resize(words_for(image), 0);
  const int row_bytes = image.row_bytes();
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const int k = r * row_bytes + c / 4;
      // Four pixels share a byte, the leftmost in the top bits: column 5 is in the row's second
      // byte, shifted by 4, so colour 3 there adds 0x30. Even bytes go in a word's low half, odd
      // ones in its high half.
      const int value = screen_.pixel(left + c, top + r) << (6 - 2 * (c & 3));
      image.words[static_cast<std::size_t>(2 + k / 2)] |= static_cast<std::uint16_t>((k & 1) ? value << 8 : value);
    }
  }
  return image;
}

void Console::place(int x, int y, const SpriteImage& image, Placement action) {
  // The test for two words comes first because words_for reads both header words.
  if (image.words.size() < 2 || image.words.size() < words_for(image))
    throw ConsoleError("sprite of " + std::to_string(image.words.size()) + " words is too short for its header (" +
                       (image.words.size() < 2
                            ? std::string("none")
                            : std::to_string(image.words[0]) + " bits by " + std::to_string(image.words[1]) + " rows") +
                       ")");
  const int width = image.width_px();
  const int height = image.height();
  const int row_bytes = image.row_bytes();
  if (!paints_) return changed();
  for (int r = 0; r < height; ++r) {
    const int py = y + r;
    if (py < 0 || py >= kGraphicsHeight) continue;
    for (int c = 0; c < width; ++c) {
      const int px = x + c;
      if (px < 0 || px >= kGraphicsWidth) continue;
      const std::uint8_t byte = image.byte(static_cast<std::size_t>(r * row_bytes + c / 4));
      const int value = (byte >> (6 - 2 * (c & 3))) & 3;
      // Xor with the same image twice restores what was there: 1 ^ 3 = 2, then 2 ^ 3 = 1.
      // Overwrite replaces the pixel even where the image holds colour 0.
      screen_.set_pixel(px, py, action == Placement::Xor ? screen_.pixel(px, py) ^ value : value);
    }
  }
  forget_covered_text(x, y, x + width - 1, y + height - 1);
  changed();
}

void Console::load_screen(const ScreenImage& image, std::optional<std::uint16_t> offset) {
  const std::size_t at = offset.value_or(image.offset);
  const bool text = screen_.mode == ScreenMode::Text;
  std::uint8_t* memory = text ? screen_.text.data() : screen_.graphics.data();
  const std::size_t size = text ? screen_.text.size() : screen_.graphics.size();
  // Checked before the copy, so a refused image leaves the memory as it was; ending exactly at the
  // last byte is allowed.
  if (at + image.bytes.size() > size)
    throw ConsoleError("screen image of " + std::to_string(image.bytes.size()) + " bytes at offset " +
                       std::to_string(at) + " runs past the " + std::to_string(size) + " bytes of " +
                       (text ? "text" : "graphics") + " screen memory");
  // Text memory is filled for any host; only graphics bytes are skipped when no pixels are shown.
  if (!text && !paints_) return changed();
  if (!image.bytes.empty()) std::memcpy(memory + at, image.bytes.data(), image.bytes.size());
  if (!text) forget_covered_text(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1);
  changed();
}

}  // namespace morbi
