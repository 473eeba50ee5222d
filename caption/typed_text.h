// Text the player typed or a screen showed (CP437 bytes) as UTF-8 for a caption or its kind line.
#pragma once

#include <string>
#include <string_view>

namespace morbi::cues {

/// The bytes as the characters the screen's font shows for them, in UTF-8; the empty cell (byte
/// 0) becomes a blank, so the text holds no line end and no zero.
std::string typed_as_utf8(std::string_view cp437);

}  // namespace morbi::cues
