/*
 * Writes the binary screen images and the decimal sprite lists, and reads source texts whole for
 * the builders. Both writers replace an existing file, and all three functions throw with the path
 * when the file cannot be opened. Streams are binary throughout, so bytes and line ends pass
 * unchanged on every platform.
 */
#include "tools/assets/asset_formats.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace morbi::assets {

void write_screen_image(const std::filesystem::path& path, const ScreenImage& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  auto word = [&](std::uint16_t w) {
    out.put(static_cast<char>(w & 0xFF));
    out.put(static_cast<char>(w >> 8));
  };
  out.put(static_cast<char>(0xFD));
  word(image.segment);
  word(image.offset);
  // Counted from the bytes themselves, not from `image.length`; the field holds at most 65535.
  word(static_cast<std::uint16_t>(image.bytes.size()));
  out.write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_sprite_items(const std::filesystem::path& path, const std::vector<std::uint16_t>& words, int per_line) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Words from 0x8000 up come out negative: 0xFFFF is written as -1.
    out << static_cast<std::int16_t>(words[i]);
    // The last item ends its line even when the line is short, so no comma is left trailing.
    const bool line_end = (i + 1) % static_cast<std::size_t>(per_line) == 0 || i + 1 == words.size();
    out << (line_end ? "\r\n" : ",");
  }
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_source(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace morbi::assets
