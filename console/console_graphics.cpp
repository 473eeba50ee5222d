// The graphics screen's drawing: lines, boxes, circles, flood fill, turtle strings, and the
// capture, placement and loading of images in the adapter's own layout.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"

namespace morbi {
namespace {

bool on_screen(int x, int y) { return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight; }

void check_colour(int colour, const char* what) {
  if (colour < 0 || colour > 3)
    throw ConsoleError(std::string(what) + ": colour " + std::to_string(colour) +
                       " is not one of the graphics colours 0-3");
}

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
  // Bresenham's line, both end points included; points off the screen are skipped one by one.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  while (true) {
    plot(x, y, colour);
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
  last_x_ = x2;
  last_y_ = y2;
}

void Console::filled_box(int x1, int y1, int x2, int y2, int colour) {
  check_colour(colour, "filled box");
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), kGraphicsWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kGraphicsHeight - 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) screen_.set_pixel(x, y, colour);
  forget_covered_text(left, top, right, bottom);
  last_x_ = x2;
  last_y_ = y2;
  changed();
}

void Console::circle(int cx, int cy, int radius, int colour) {
  check_colour(colour, "circle");
  if (radius < 0) throw ConsoleError("circle: radius " + std::to_string(radius) + " is negative");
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
  std::size_t i = 0;
  std::size_t command_at = 0;
  const auto fail = [&](const std::string& what) {
    throw ConsoleError("turtle string \"" + std::string(commands) + "\": " + what + " at position " +
                       std::to_string(command_at + 1));
  };
  const auto skip_blanks = [&] {
    while (i < commands.size() && commands[i] == ' ') ++i;
  };
  // An unsigned whole number, or nothing (-1).
  const auto number = [&]() -> long {
    skip_blanks();
    if (i >= commands.size() || !std::isdigit(static_cast<unsigned char>(commands[i]))) return -1;
    long value = 0;
    while (i < commands.size() && std::isdigit(static_cast<unsigned char>(commands[i]))) {
      value = value * 10 + (commands[i++] - '0');
      if (value > 32767) fail("number too large");
    }
    return value;
  };
  const auto signed_number = [&](bool& has_sign) -> long {
    skip_blanks();
    has_sign = false;
    bool negative = false;
    if (i < commands.size() && (commands[i] == '+' || commands[i] == '-')) {
      has_sign = true;
      negative = commands[i++] == '-';
    }
    const long value = number();
    if (value < 0) fail("missing number after 'M'");
    return negative ? -value : value;
  };

  // Every string starts drawing in colour 3, so a mark without a C command is always visible.
  int colour = 3;
  bool blind = false;      // B: move without drawing
  bool come_back = false;  // N: return to the start after the move
  while (true) {
    while (i < commands.size() && (commands[i] == ' ' || commands[i] == ';')) ++i;
    if (i >= commands.size()) break;
    command_at = i;
    const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[i++])));
    int dx = 0;
    int dy = 0;
    bool absolute = false;
    switch (command) {
      case 'B': blind = true; continue;
      case 'N': come_back = true; continue;
      case 'C': {
        const long value = number();
        if (value < 0) fail("missing colour after 'C'");
        if (value > 3) fail("colour " + std::to_string(value) + " is not one of 0-3");
        colour = static_cast<int>(value);
        continue;
      }
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1, dy = -1; break;
      case 'F': dx = 1, dy = 1; break;
      case 'G': dx = -1, dy = 1; break;
      case 'H': dx = -1, dy = -1; break;
      case 'M': {
        bool x_signed = false;
        bool y_signed = false;
        const long mx = signed_number(x_signed);
        skip_blanks();
        if (i >= commands.size() || commands[i] != ',') fail("missing ',' in 'M'");
        ++i;
        const long my = signed_number(y_signed);
        // A sign on the x coordinate makes the move relative, as on the adapter's own turtle.
        absolute = !x_signed;
        dx = static_cast<int>(mx);
        dy = static_cast<int>(my);
        break;
      }
      default: fail(std::string("unknown command '") + commands[command_at] + "'");
    }
    if (command != 'M') {
      const long count = number();
      const int steps = count < 0 ? 1 : static_cast<int>(count);
      dx *= steps;
      dy *= steps;
    }
    const int from_x = last_x_;
    const int from_y = last_y_;
    const int to_x = absolute ? dx : from_x + dx;
    const int to_y = absolute ? dy : from_y + dy;
    if (!blind) line(from_x, from_y, to_x, to_y, colour);
    last_x_ = come_back ? from_x : to_x;
    last_y_ = come_back ? from_y : to_y;
    blind = false;
    come_back = false;
  }
  if (blind || come_back) fail("a 'B' or 'N' with no move after it");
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
  image.words.resize(words_for(image), 0);
  const int row_bytes = image.row_bytes();
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const int k = r * row_bytes + c / 4;
      const int value = screen_.pixel(left + c, top + r) << (6 - 2 * (c & 3));
      image.words[static_cast<std::size_t>(2 + k / 2)] |= static_cast<std::uint16_t>((k & 1) ? value << 8 : value);
    }
  }
  return image;
}

void Console::place(int x, int y, const SpriteImage& image, Placement action) {
  if (image.words.size() < 2 || image.words.size() < words_for(image))
    throw ConsoleError("sprite of " + std::to_string(image.words.size()) + " words is too short for its header (" +
                       (image.words.size() < 2
                            ? std::string("none")
                            : std::to_string(image.words[0]) + " bits by " + std::to_string(image.words[1]) + " rows") +
                       ")");
  const int width = image.width_px();
  const int height = image.height();
  const int row_bytes = image.row_bytes();
  for (int r = 0; r < height; ++r) {
    const int py = y + r;
    if (py < 0 || py >= kGraphicsHeight) continue;
    for (int c = 0; c < width; ++c) {
      const int px = x + c;
      if (px < 0 || px >= kGraphicsWidth) continue;
      const std::uint8_t byte = image.byte(static_cast<std::size_t>(r * row_bytes + c / 4));
      const int value = (byte >> (6 - 2 * (c & 3))) & 3;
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
  if (at + image.bytes.size() > size)
    throw ConsoleError("screen image of " + std::to_string(image.bytes.size()) + " bytes at offset " +
                       std::to_string(at) + " runs past the " + std::to_string(size) + " bytes of " +
                       (text ? "text" : "graphics") + " screen memory");
  if (!image.bytes.empty()) std::memcpy(memory + at, image.bytes.data(), image.bytes.size());
  if (!text) forget_covered_text(0, 0, kGraphicsWidth - 1, kGraphicsHeight - 1);
  changed();
}

}  // namespace morbi
