// The podium celebration's pictures from their pixel maps in assets/podium/: `PODIO` (the
// graphics screen with the podium, the flag poles and the cup), the six banner frames `BAN1`–
// `BAN6` and the three figures `OMPOD1`–`OMPOD3`. Also the initial leaderboard `graduor`.
//
// A pixel map is one text line a pixel row, one character a pixel: "." colour 0 (the
// background), "G" 1, "R" 2, "B" 3 (green, red and brown in palette 0); lines starting with
// "#" are comments.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/adapter.h"
#include "console/item_file.h"
#include "platform/files.h"
#include "platform/locked_replace.h"
#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {
namespace {

struct PixelMap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;  // row after row

  int at(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

[[noreturn]] void fail(const std::filesystem::path& file, int line, const std::string& what) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

PixelMap read_map(const std::filesystem::path& file, int width, int height) {
  std::istringstream in(read_source(file));
  PixelMap map;
  map.width = width;
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with('#')) continue;
    if (map.height == height) fail(file, line_no, "more than " + std::to_string(height) + " pixel rows");
    if (static_cast<int>(line.size()) != width)
      fail(file, line_no,
           "a pixel row is " + std::to_string(width) + " characters, this one " + std::to_string(line.size()));
    for (std::size_t x = 0; x < line.size(); ++x) {
      const std::string_view legend = ".GRB";
      const std::size_t colour = legend.find(line[x]);
      if (colour == std::string_view::npos)
        fail(file, line_no, "column " + std::to_string(x + 1) + " holds '" + line[x] + "', not one of . G R B");
      map.colours.push_back(static_cast<std::uint8_t>(colour));
    }
    ++map.height;
  }
  if (map.height != height)
    fail(file, line_no, "has " + std::to_string(map.height) + " pixel rows, " + std::to_string(height) + " are needed");
  return map;
}

// The whole graphics screen in the adapter's interleaved layout.
ScreenImage screen_image(const PixelMap& map) {
  Adapter screen;
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) screen.set_pixel(x, y, map.at(x, y));
  ScreenImage image;
  image.segment = 0xB800;
  image.offset = 0;
  image.length = kGraphicsBytes;
  image.bytes.assign(screen.graphics.begin(), screen.graphics.end());
  return image;
}

// A sprite file's words: width in bits, height, the pixel bytes two to a word (the earlier
// byte low), padded with zeros to the file's item count.
std::vector<std::uint16_t> sprite_words(const std::filesystem::path& file, const PixelMap& map, std::size_t items) {
  const int row_bytes = (map.width + 3) / 4;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(row_bytes * map.height), 0);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x)
      bytes[static_cast<std::size_t>(y * row_bytes + x / 4)] |=
          static_cast<std::uint8_t>(map.at(x, y) << (6 - 2 * (x % 4)));
  const std::size_t needed = 2 + (bytes.size() + 1) / 2;
  if (needed > items)
    throw std::runtime_error(file.string() + ": a " + std::to_string(map.width) + " x " + std::to_string(map.height) +
                             " image needs " + std::to_string(needed) + " words, the file holds " +
                             std::to_string(items));
  std::vector<std::uint16_t> words(items, 0);
  words[0] = static_cast<std::uint16_t>(2 * map.width);
  words[1] = static_cast<std::uint16_t>(map.height);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    words[2 + k / 2] |= static_cast<std::uint16_t>(bytes[k] << ((k & 1) ? 8 : 0));
  return words;
}

constexpr int kBannerWidth = 24;
constexpr int kBannerHeight = 25;
constexpr std::size_t kBannerItems = 79;
constexpr int kFigureWidth = 32;
constexpr int kFigureHeight = 60;
constexpr std::size_t kFigureItems = 424;

}  // namespace

void build_podium(const std::filesystem::path& sources, const std::filesystem::path& out) {
  const std::filesystem::path dir = sources / "podium";
  write_screen_image(out / "PODIO", screen_image(read_map(dir / "PODIO.txt", kGraphicsWidth, kGraphicsHeight)));
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "BAN" + std::to_string(i);
    const std::filesystem::path file = dir / (name + ".txt");
    write_sprite_items(out / name, sprite_words(file, read_map(file, kBannerWidth, kBannerHeight), kBannerItems));
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string name = "OMPOD" + std::to_string(i);
    const std::filesystem::path file = dir / (name + ".txt");
    write_sprite_items(out / name, sprite_words(file, read_map(file, kFigureWidth, kFigureHeight), kFigureItems));
  }
}

void build_initial_leaderboard(const std::filesystem::path& out) {
  std::string bytes;
  for (int i = 0; i < 20; ++i) append_record(bytes, "       ", "0");
  std::error_code ec;
  if (!platform::replace_atomically(out / "graduor", bytes, ec))
    throw std::runtime_error("cannot write " + (out / "graduor").string() + " (" + ec.message() + ")");
}

}  // namespace morbi::assets
