// window_probe: what the game's window shows, from window dumps written by `xwd -id WINDOW`
// (32 bits a pixel).
//
//   window_probe FILE.xwd COLUMNS ROW1 COL1 ROW2 COL2 [bar]
//     finds the 4:3 picture in the window as the game places it (with "bar": above the caption
//     bar) and prints one line per standard adapter colour seen over the cells (rows and columns
//     from 1 of a 40- or 80-column text screen): "<colour> <pixels>", then "blend <pixels>" for
//     the pixels in between, softened by the scaling.
//   window_probe --bar FILE.xwd
//     prints the caption bar's pixels by colour: "background", "instruction", "context" and
//     "other" (scaling's blends), each with its count.
//   window_probe --same A.xwd B.xwd X Y W H
//     prints how many pixels of that rectangle differ between the two dumps (by more than one
//     level in a colour).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/kit/render.h"
#include "hosts/sdl/caption_bar.h"
#include "hosts/sdl/window_layout.h"

namespace {

std::uint32_t be32(const std::vector<unsigned char>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}

int shift_of(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}

int fail(const std::string& message) {
  std::cerr << "window_probe: " << message << "\n";
  return 2;
}

}  // namespace

struct Dump {
  int width = 0, height = 0;
  std::vector<std::array<int, 3>> rgb;
  std::string error;
  const std::array<int, 3>& at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

Dump read_dump(const char* path) {
  Dump dump;
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 100) return dump.error = std::string("cannot read the dump ") + path, dump;
  const std::uint32_t header_size = be32(d, 0);
  const std::uint32_t format = be32(d, 8);
  const int width = static_cast<int>(be32(d, 16));
  const int height = static_cast<int>(be32(d, 20));
  const std::uint32_t byte_order = be32(d, 28);
  const std::uint32_t bits_per_pixel = be32(d, 44);
  const std::uint32_t bytes_per_line = be32(d, 48);
  const std::uint32_t masks[3] = {be32(d, 56), be32(d, 60), be32(d, 64)};
  const std::uint32_t ncolours = be32(d, 76);
  if (format != 2 || bits_per_pixel != 32) return dump.error = "only 32-bit ZPixmap dumps are read", dump;
  const std::size_t data = header_size + ncolours * 12;
  if (d.size() < data + static_cast<std::size_t>(height) * bytes_per_line)
    return dump.error = "the dump is cut short", dump;
  dump.width = width;
  dump.height = height;
  dump.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + static_cast<std::size_t>(x) * 4;
      const std::uint32_t pixel = byte_order == 0
                                      ? (std::uint32_t{d[at]} | (std::uint32_t{d[at + 1]} << 8) |
                                         (std::uint32_t{d[at + 2]} << 16) | (std::uint32_t{d[at + 3]} << 24))
                                      : be32(d, at);
      auto& rgb = dump.rgb[static_cast<std::size_t>(y) * width + x];
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>((pixel & masks[c]) >> shift_of(masks[c])) & 0xFF;
    }
  return dump;
}

bool near(const std::array<int, 3>& a, int r, int g, int b, int tolerance) {
  return std::abs(a[0] - r) <= tolerance && std::abs(a[1] - g) <= tolerance && std::abs(a[2] - b) <= tolerance;
}

int bar_colours(const char* path) {
  const Dump dump = read_dump(path);
  if (!dump.error.empty()) return fail(dump.error);
  const morbi::PictureRect bar = morbi::lay_out_window(dump.width, dump.height, true).bar;
  const morbi::CaptionBarColours& c = morbi::kCaptionBarColours;
  long background = 0, instruction = 0, context = 0, other = 0;
  for (int y = bar.y; y < bar.y + bar.h; ++y)
    for (int x = bar.x; x < bar.x + bar.w; ++x) {
      const auto& p = dump.at(x, y);
      if (near(p, c.background.r, c.background.g, c.background.b, 1)) ++background;
      else if (near(p, c.instruction.r, c.instruction.g, c.instruction.b, 1)) ++instruction;
      else if (near(p, c.context.r, c.context.g, c.context.b, 1)) ++context;
      else ++other;
    }
  std::printf("background %ld\ninstruction %ld\ncontext %ld\nother %ld\n", background, instruction, context, other);
  return 0;
}

int same(char** argv) {
  const Dump a = read_dump(argv[2]);
  const Dump b = read_dump(argv[3]);
  if (!a.error.empty() || !b.error.empty()) return fail(a.error + b.error);
  const int x0 = std::atoi(argv[4]), y0 = std::atoi(argv[5]), w = std::atoi(argv[6]), h = std::atoi(argv[7]);
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > std::min(a.width, b.width) ||
      y0 + h > std::min(a.height, b.height))
    return fail("the rectangle does not lie in both dumps");
  long differing = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const auto& q = b.at(x, y);
      if (!near(a.at(x, y), q[0], q[1], q[2], 1)) ++differing;
    }
  std::printf("%ld\n", differing);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--bar") return bar_colours(argv[2]);
  if (argc == 8 && std::string(argv[1]) == "--same") return same(argv);
  if (argc != 7 && !(argc == 8 && std::string(argv[7]) == "bar"))
    return fail("usage: window_probe FILE.xwd COLUMNS ROW1 COL1 ROW2 COL2 [bar] | --bar FILE.xwd | --same A B X Y W H");
  const Dump dump = read_dump(argv[1]);
  if (!dump.error.empty()) return fail(dump.error);
  const int width = dump.width, height = dump.height;

  const int columns = std::atoi(argv[2]);
  const int row1 = std::atoi(argv[3]), col1 = std::atoi(argv[4]);
  const int row2 = std::atoi(argv[5]), col2 = std::atoi(argv[6]);
  if ((columns != 40 && columns != 80) || row1 < 1 || row2 > 25 || row1 > row2 || col1 < 1 || col2 > columns ||
      col1 > col2)
    return fail("the cells must lie on a 25-row text screen of 40 or 80 columns");

  // The picture as the game places it: 4:3, with or without the bar below, centred, the rest black.
  const morbi::PictureRect picture = morbi::lay_out_window(width, height, argc == 8).picture;
  const int pw = picture.w, ph = picture.h, px = picture.x, py = picture.y;
  const int logical_w = columns * 8;
  const int x0 = px + (col1 - 1) * 8 * pw / logical_w, x1 = px + col2 * 8 * pw / logical_w;
  const int y0 = py + (row1 - 1) * 8 * ph / 200, y1 = py + row2 * 8 * ph / 200;

  std::array<long, 16> counts{};
  long blends = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const auto& rgb = dump.at(x, y);
      int found = -1;
      for (int i = 0; i < 16 && found < 0; ++i) {
        const morbi::Rgb& colour = morbi::standard_colour(i);
        if (near(rgb, colour.r, colour.g, colour.b, 6)) found = i;
      }
      if (found >= 0) ++counts[static_cast<std::size_t>(found)];
      else ++blends;
    }
  }
  for (int i = 0; i < 16; ++i)
    if (counts[static_cast<std::size_t>(i)]) std::printf("%d %ld\n", i, counts[static_cast<std::size_t>(i)]);
  std::printf("blend %ld\n", blends);
  return 0;
}
