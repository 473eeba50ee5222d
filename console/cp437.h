// Code page 437: screen strings are CP437 bytes; sources stay UTF-8. `cp437("giù")` turns a
// UTF-8 literal into the bytes the screen shows, at compile time when used as constexpr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morbi {

/// Unicode code point of each CP437 byte (0–31 as the graphic characters of the font).
char32_t cp437_to_unicode(std::uint8_t byte);
/// The CP437 byte of a code point, or -1 when the code page lacks it.
int unicode_to_cp437(char32_t code_point);

/// UTF-8 to CP437; characters the code page lacks are dropped.
std::string to_cp437(std::string_view utf8);
/// CP437 to UTF-8 (for text dumps and messages).
std::string cp437_to_utf8(std::string_view cp437);

}  // namespace morbi
