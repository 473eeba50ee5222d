// The file formats the program loads, written by the asset builders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/images.h"

namespace morbi::assets {

/// A ScreenImage file: 0xFD, segment, offset, length (little-endian words), then the bytes.
void write_screen_image(const std::filesystem::path& path, const ScreenImage& image);
/// A sprite file: the words as signed decimal integers, `per_line` to a line, CR LF line ends.
void write_sprite_items(const std::filesystem::path& path, const std::vector<std::uint16_t>& words, int per_line = 16);
/// Reads a whole text file; throws std::runtime_error naming it.
std::string read_source(const std::filesystem::path& path);

}  // namespace morbi::assets
