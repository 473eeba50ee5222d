// The desktop icon, from its pixel map in assets/icon/, at the usual sizes.
#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {
namespace {

// Four single bytes in the order PNG_COLOR_TYPE_RGBA expects, which lets write_rgba_png pass the
// array to libpng as it is; reordering or widening a field would break the picture.
struct Rgba {
  std::uint8_t r, g, b, a;
};

// Only '.' is transparent; the other letters are fully opaque, and an unknown one stops the build.
Rgba colour_of(char c) {
  switch (c) {
    case '.': return {0, 0, 0, 0};
    case 'k': return {0x10, 0x10, 0x10, 0xFF};
    case 'r': return {0x80, 0x80, 0x80, 0xFF};
    case 'c': return {0xAA, 0x55, 0x00, 0xFF};
    case 'y': return {0xFF, 0xD0, 0x40, 0xFF};
    case 'w': return {0xF0, 0xF0, 0xF0, 0xFF};
    case 'g': return {0x30, 0xC0, 0x30, 0xFF};
    case 's': return {0xE0, 0x30, 0x30, 0xFF};
    case 't': return {0x30, 0xC8, 0xE0, 0xFF};
    default: throw std::runtime_error(std::string("icon map: unknown colour '") + c + "'");
  }
}

// Expects size × size pixels, row after row from the top.
void write_rgba_png(const std::filesystem::path& path, int size, const std::vector<Rgba>& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so this must be set before the writing calls
  // below; the branch then frees both structs and closes the file before throwing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("cannot write " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    // Row y starts at y * size: in the 64-pixel icon, row 2 starts at pixel 128.
    png_write_row(png, reinterpret_cast<png_const_bytep>(&pixels[static_cast<std::size_t>(y * size)]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace

void build_icon(const std::filesystem::path& sources, const std::filesystem::path& out) {
  std::istringstream text(read_source(sources / "icon" / "icon.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(text, line);) {
    // Blank lines and '#' comments do not count towards the 32 rows.
    if (line.empty() || line[0] == '#') continue;
    rows.push_back(line);
  }
  constexpr int kSide = 32;
  // Both size checks come before the scaling loop, which indexes rows and columns up to 31
  // unchecked.
  if (rows.size() != kSide) throw std::runtime_error("icon map: expected 32 rows");
  for (const auto& row : rows)
    if (row.size() != kSide) throw std::runtime_error("icon map: every row must have 32 pixels");

  // Opening a file for writing does not create its directory, so this comes first.
  std::filesystem::create_directories(out / "icons");
  // Pixel art is scaled by whole multiples only, so every size stays crisp.
  for (int scale : {1, 2, 4, 8}) {
    const int size = kSide * scale;
    std::vector<Rgba> pixels(static_cast<std::size_t>(size * size));
    // Dividing by the scale turns one map character into a scale × scale block: at scale 4, pixels
    // 12 to 15 all read character 3.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        pixels[static_cast<std::size_t>(y * size + x)] =
            colour_of(rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)]);
    write_rgba_png(out / "icons" / ("morbilantesca-" + std::to_string(size) + ".png"), size, pixels);
  }
}

}  // namespace morbi::assets
