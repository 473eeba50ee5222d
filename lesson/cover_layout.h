// Where the mouth lies on the lesson's cover, shared by the lesson and the picture builder.
#pragma once

#include <cstddef>

namespace morbi {

// The mouth's rectangle on the cover: 41 × 33 pixels from (57, 99).
inline constexpr int kMouthLeft = 57;
inline constexpr int kMouthTop = 99;
inline constexpr int kMouthWidth = 41;
inline constexpr int kMouthHeight = 33;
inline constexpr int kMouthRight = kMouthLeft + kMouthWidth - 1;
inline constexpr int kMouthBottom = kMouthTop + kMouthHeight - 1;
// The open mouth's file holds 373 words; its buffer has one more.
inline constexpr std::size_t kMouthItems = 373;
inline constexpr std::size_t kMouthBufferWords = 374;

}  // namespace morbi
