// window_probe: what colours the game's window shows over a range of text cells.
//
//   window_probe FILE.xwd COLUMNS ROW1 COL1 ROW2 COL2
//
// Reads a window dump written by `xwd -id WINDOW` (32 bits a pixel), finds the 4:3 picture
// letterboxed in it as the game draws it, and prints one line per standard adapter colour seen
// over the cells (rows and columns from 1 of a 40- or 80-column text screen): "<colour> <pixels>",
// then "blend <pixels>" for the pixels in between, softened by the scaling.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::array<std::array<int, 3>, 16> kColours{{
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

int main(int argc, char** argv) {
  if (argc != 7) return fail("usage: window_probe FILE.xwd COLUMNS ROW1 COL1 ROW2 COL2");
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 100) return fail(std::string("cannot read the dump ") + argv[1]);
  const std::uint32_t header_size = be32(d, 0);
  const std::uint32_t format = be32(d, 8);
  const int width = static_cast<int>(be32(d, 16));
  const int height = static_cast<int>(be32(d, 20));
  const std::uint32_t byte_order = be32(d, 28);
  const std::uint32_t bits_per_pixel = be32(d, 44);
  const std::uint32_t bytes_per_line = be32(d, 48);
  const std::uint32_t masks[3] = {be32(d, 56), be32(d, 60), be32(d, 64)};
  const std::uint32_t ncolours = be32(d, 76);
  if (format != 2 || bits_per_pixel != 32) return fail("only 32-bit ZPixmap dumps are read");
  const std::size_t data = header_size + ncolours * 12;
  if (d.size() < data + static_cast<std::size_t>(height) * bytes_per_line) return fail("the dump is cut short");

  const int columns = std::atoi(argv[2]);
  const int row1 = std::atoi(argv[3]), col1 = std::atoi(argv[4]);
  const int row2 = std::atoi(argv[5]), col2 = std::atoi(argv[6]);
  if ((columns != 40 && columns != 80) || row1 < 1 || row2 > 25 || row1 > row2 || col1 < 1 || col2 > columns ||
      col1 > col2)
    return fail("the cells must lie on a 25-row text screen of 40 or 80 columns");

  // The picture as the game places it: 4:3, centred, the rest black.
  int pw = width, ph = width * 3 / 4;
  if (ph > height) ph = height, pw = height * 4 / 3;
  const int px = (width - pw) / 2, py = (height - ph) / 2;
  const int logical_w = columns * 8;
  const int x0 = px + (col1 - 1) * 8 * pw / logical_w, x1 = px + col2 * 8 * pw / logical_w;
  const int y0 = py + (row1 - 1) * 8 * ph / 200, y1 = py + row2 * 8 * ph / 200;

  std::array<long, 16> counts{};
  long blends = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t at = data + static_cast<std::size_t>(y) * bytes_per_line + static_cast<std::size_t>(x) * 4;
      const std::uint32_t pixel = byte_order == 0
                                      ? (std::uint32_t{d[at]} | (std::uint32_t{d[at + 1]} << 8) |
                                         (std::uint32_t{d[at + 2]} << 16) | (std::uint32_t{d[at + 3]} << 24))
                                      : be32(d, at);
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>((pixel & masks[c]) >> shift_of(masks[c])) & 0xFF;
      int found = -1;
      for (int i = 0; i < 16 && found < 0; ++i)
        if (std::abs(rgb[0] - kColours[i][0]) <= 6 && std::abs(rgb[1] - kColours[i][1]) <= 6 &&
            std::abs(rgb[2] - kColours[i][2]) <= 6)
          found = i;
      if (found >= 0) ++counts[static_cast<std::size_t>(found)];
      else ++blends;
    }
  }
  for (int i = 0; i < 16; ++i)
    if (counts[static_cast<std::size_t>(i)]) std::printf("%d %ld\n", i, counts[static_cast<std::size_t>(i)]);
  std::printf("blend %ld\n", blends);
  return 0;
}
