// The lesson's pictures from their sources in assets/lesson/: the cover `COPLEZ`, drawn by the
// console itself from the drawing script cover.txt, and the open mouth `BOCCA`, a sprite from
// the pixel map mouth_open.txt that fits the cover's 41 × 33 mouth rectangle at (57, 99).
//
// A pixel map is one text line a pixel row, one character a pixel: "." colour 0, "c" 1, "m" 2,
// "w" 3 (black, cyan, magenta, white in palette 1); lines starting with "#" are comments.
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/font8x8.h"
#include "hosts/script/script_host.h"
#include "lesson/cover_layout.h"
#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, int line, const std::string& what) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> source_lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::istringstream in(read_source(file));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

struct PixelMap {
  int width = 0;
  int height = 0;
  std::vector<int> colours;  // row after row
};

PixelMap read_map(const std::filesystem::path& file) {
  PixelMap map;
  int line_no = 0;
  for (const std::string& line : source_lines(file)) {
    ++line_no;
    if (line.starts_with('#')) continue;
    if (map.height == 0) map.width = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != map.width)
      fail(file, line_no,
           "a pixel row is " + std::to_string(map.width) + " characters, this one " + std::to_string(line.size()));
    for (std::size_t x = 0; x < line.size(); ++x) {
      const std::size_t colour = std::string_view(".cmw").find(line[x]);
      if (colour == std::string_view::npos)
        fail(file, line_no, "column " + std::to_string(x + 1) + " holds '" + line[x] + "', not one of . c m w");
      map.colours.push_back(static_cast<int>(colour));
    }
    ++map.height;
  }
  return map;
}

void draw_map(Console& con, int left, int top, const PixelMap& map) {
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      con.line(left + x, top + y, left + x, top + y, map.colours[static_cast<std::size_t>(y * map.width + x)]);
}

// An ellipse's outline as short chords, fine enough that its inside can be filled.
void draw_ellipse(Console& con, int cx, int cy, int rx, int ry, int colour) {
  constexpr int kChords = 360;
  int last_x = cx + rx;
  int last_y = cy;
  for (int k = 1; k <= kChords; ++k) {
    const double a = 2 * std::numbers::pi * k / kChords;
    const int x = cx + static_cast<int>(std::lround(rx * std::cos(a)));
    const int y = cy + static_cast<int>(std::lround(ry * std::sin(a)));
    con.line(last_x, last_y, x, y, colour);
    last_x = x;
    last_y = y;
  }
}

// Text in the screen's own font, each font pixel a scale × scale block.
void draw_big_text(Console& con, int left, int top, int scale, int colour, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = kFont8x8[static_cast<unsigned char>(text[i])];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) {
          const int x = left + (static_cast<int>(i) * 8 + gx) * scale;
          const int y = top + gy * scale;
          con.filled_box(x, y, x + scale - 1, y + scale - 1, colour);
        }
  }
}

// The rest of a script line after `skip` words, for the texts.
std::string rest_after(const std::string& line, int skip) {
  std::size_t at = 0;
  for (int word = 0; word < skip; ++word) {
    at = line.find_first_not_of(' ', at);
    at = line.find(' ', at);
    if (at == std::string::npos) return "";
  }
  return line.substr(at + 1);
}

void run_cover_script(Console& con, const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "cover.txt";
  int line_no = 0;
  for (const std::string& line : source_lines(file)) {
    ++line_no;
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command.starts_with('#')) continue;
    const auto numbers = [&](int count) {
      std::vector<int> v(static_cast<std::size_t>(count));
      for (int& n : v)
        if (!(words >> n)) fail(file, line_no, "'" + command + "' needs " + std::to_string(count) + " numbers");
      return v;
    };
    try {
      if (command == "line") {
        const auto n = numbers(5);
        con.line(n[0], n[1], n[2], n[3], n[4]);
      } else if (command == "box") {
        const auto n = numbers(5);
        con.box(n[0], n[1], n[2], n[3], n[4]);
      } else if (command == "filled_box") {
        const auto n = numbers(5);
        con.filled_box(n[0], n[1], n[2], n[3], n[4]);
      } else if (command == "circle") {
        const auto n = numbers(4);
        con.circle(n[0], n[1], n[2], n[3]);
      } else if (command == "ellipse") {
        const auto n = numbers(5);
        draw_ellipse(con, n[0], n[1], n[2], n[3], n[4]);
      } else if (command == "fill") {
        const auto n = numbers(4);
        con.fill(n[0], n[1], n[2], n[3]);
      } else if (command == "map") {
        const auto n = numbers(2);
        std::string name;
        if (!(words >> name)) fail(file, line_no, "'map' needs a file name");
        draw_map(con, n[0], n[1], read_map(dir / name));
      } else if (command == "text") {
        const auto n = numbers(2);
        con.locate(n[0], n[1]);
        con.print(rest_after(line, 3));
      } else if (command == "big") {
        const auto n = numbers(4);
        draw_big_text(con, n[0], n[1], n[2], n[3], rest_after(line, 5));
      } else {
        fail(file, line_no, "unknown command '" + command + "'");
      }
    } catch (const ConsoleError& e) {
      fail(file, line_no, e.what());
    }
  }
}

}  // namespace

void build_lesson_pictures(const std::filesystem::path& sources, const std::filesystem::path& out) {
  const std::filesystem::path dir = sources / "lesson";
  ScriptHost host(ScriptOptions{});
  Console con(host);
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(0, 1);
  con.clear();
  run_cover_script(con, dir);

  ScreenImage cover;
  cover.bytes.assign(con.adapter().graphics.begin(), con.adapter().graphics.end());
  cover.length = static_cast<std::uint16_t>(cover.bytes.size());
  write_screen_image(out / "COPLEZ", cover);

  // The open mouth is drawn over the closed one and captured, so BOCCA is exactly the cover's
  // mouth rectangle with the mouth open.
  const std::filesystem::path open_file = dir / "mouth_open.txt";
  const PixelMap open = read_map(open_file);
  if (open.width != kMouthWidth || open.height != kMouthHeight)
    fail(open_file, 1, "the open mouth must be 41 x 33 pixels, the size of the cover's mouth rectangle");
  draw_map(con, kMouthLeft, kMouthTop, open);
  std::vector<std::uint16_t> words =
      con.capture(kMouthLeft, kMouthTop, kMouthLeft + kMouthWidth - 1, kMouthTop + kMouthHeight - 1).words;
  words.resize(kMouthItems, 0);
  write_sprite_items(out / "BOCCA", words);
}

}  // namespace morbi::assets
