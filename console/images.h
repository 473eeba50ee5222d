// The two picture layouts the program's files use.
#pragma once

#include <cstdint>
#include <vector>

namespace morbi {

/// A bitmap in the adapter's layout: word 0 the width in bits (2 a pixel), word 1 the height,
/// then rows of 4 pixels a byte, leftmost in the high bits, each row padded to a byte; the bytes
/// lie two to a word, the earlier byte in the low half. Buffers may be longer than the image.
struct SpriteImage {
  std::vector<std::uint16_t> words;

  int width_px() const { return words.size() < 2 ? 0 : words[0] / 2; }
  int height() const { return words.size() < 2 ? 0 : words[1]; }
  int row_bytes() const { return words.size() < 2 ? 0 : (words[0] + 7) / 8; }
  /// Byte k of the pixel data (after the two header words).
  std::uint8_t byte(std::size_t k) const {
    const std::uint16_t w = words[2 + k / 2];
    return static_cast<std::uint8_t>((k & 1) ? (w >> 8) : (w & 0xFF));
  }
};

/// A whole-screen memory image: the header's segment, offset and length, then the bytes.
struct ScreenImage {
  std::uint16_t segment = 0xB800;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::vector<std::uint8_t> bytes;
};

}  // namespace morbi
