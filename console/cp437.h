// Code page 437: screen strings are CP437 bytes; sources stay UTF-8. `cp437("giù")` turns a
// UTF-8 literal into the bytes the screen shows at compile time; tables of UTF-8 screen lines
// are checked with `fits_cp437` in a static_assert and turned into bytes by `to_cp437`. This is
// also the program's one UTF-8 decoder (key scripts, typed text).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morbi {

/// Unicode code point of each CP437 byte (0–31 as the graphic characters of the font).
char32_t cp437_to_unicode(std::uint8_t byte);
/// The CP437 byte of a code point, or -1 when the code page lacks it.
int unicode_to_cp437(char32_t code_point);

/// UTF-8 to CP437; throws std::invalid_argument naming the text when a character has no CP437
/// byte or the UTF-8 is broken.
std::string to_cp437(std::string_view utf8);
/// CP437 to UTF-8 (for text dumps and messages).
std::string cp437_to_utf8(std::string_view cp437);

/// The code page as Unicode, byte by byte: 0x00 is the empty cell, 0x01–0x1F and 0x7F the
/// graphic characters the adapter's font shows for them, 0x80–0xFF the standard upper half.
// Eight code points a line, as the code page's tables list them.
// clang-format off
inline constexpr std::array<char16_t, 256> kCp437Unicode{
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

namespace detail {

/// The CP437 byte of a code point, or -1. Control code points stand for themselves, so a
/// literal "\n" keeps its byte.
constexpr int cp437_byte(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int b = 1; b < 256; ++b)
    if (kCp437Unicode[static_cast<std::size_t>(b)] == cp) return b;
  return -1;
}

}  // namespace detail

/// What next_code_point gives for a broken UTF-8 sequence.
inline constexpr char32_t kBrokenUtf8 = 0xFFFD;

/// Decodes one UTF-8 sequence at i and moves past it; a broken sequence yields kBrokenUtf8 and
/// skips one byte, so a reader that goes on loses only the bad bytes.
constexpr char32_t next_code_point(std::string_view utf8, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i]);
  std::size_t extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07;
    extra = 3;
  } else {
    ++i;
    return kBrokenUtf8;
  }
  if (i + extra >= utf8.size()) {
    ++i;
    return kBrokenUtf8;
  }
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(utf8[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return kBrokenUtf8;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return cp;
}

/// Whether the UTF-8 text is whole and every character of it has a CP437 byte.
constexpr bool fits_cp437(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    if (cp == kBrokenUtf8 || detail::cp437_byte(cp) < 0) return false;
  }
  return true;
}

/// A UTF-8 literal turned into CP437 bytes at compile time; a character the code page lacks
/// (or broken UTF-8) stops the build.
template <std::size_t N>
struct Cp437Literal {
  std::array<char, N> bytes{};
  std::size_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
  constexpr operator std::string_view() const { return view(); }
  operator std::string() const { return std::string(view()); }
};

template <std::size_t N>
consteval Cp437Literal<N> cp437(const char (&utf8)[N]) {
  Cp437Literal<N> out;
  std::size_t i = 0;
  const std::size_t end = N - 1;  // the literal's terminating zero
  while (i < end) {
    const char32_t cp = next_code_point(std::string_view(utf8, end), i);
    if (cp == kBrokenUtf8) throw std::invalid_argument("broken UTF-8 in a screen literal");
    const int byte = detail::cp437_byte(cp);
    if (byte < 0) throw std::invalid_argument("a character code page 437 lacks in a screen literal");
    out.bytes[out.size++] = static_cast<char>(byte);
  }
  return out;
}

}  // namespace morbi
