/*
 * Converts text between UTF-8 and code page 437 at run time, one character at a time, using the
 * table and decoder from the header.
 */
#include "console/cp437.h"

namespace morbi {

char32_t cp437_to_unicode(std::uint8_t byte) { return kCp437Unicode[byte]; }

int unicode_to_cp437(char32_t code_point) { return detail::cp437_byte(code_point); }

namespace {

// Gives 0xF9 (ù) as the two bytes C3 B9: the top bits 3 go into the lead byte, the low six, 0x39,
// into the next.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string to_cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    const int byte = cp == kBrokenUtf8 ? -1 : unicode_to_cp437(cp);
    if (byte < 0)
      throw std::invalid_argument("\"" + std::string(utf8) + "\" holds " +
                                  (cp == kBrokenUtf8 ? "broken UTF-8" : "a character code page 437 lacks"));
    out += static_cast<char>(byte);
  }
  return out;
}

// Not a full inverse of to_cp437: a newline keeps byte 10 there, but byte 10 comes out here as the
// graphic character U+25D9, in three bytes.
std::string cp437_to_utf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (const char c : cp437) append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace morbi
