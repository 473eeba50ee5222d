// The adapter's 8×8 character font in code page 437 order: glyph rows top to bottom, the
// leftmost pixel in the high bit.
#pragma once

#include <array>
#include <cstdint>

namespace morbi {

extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;

}  // namespace morbi
