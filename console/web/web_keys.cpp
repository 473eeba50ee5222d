/*
 * Turns a key number into program bytes, so -72 becomes "\0H"; negatives are handled before the
 * paste flag is cleared, as clearing that bit would alter them.
 */
#include "console/web/web_keys.h"

#include "console/cp437.h"

namespace morbi {

std::optional<std::string> key_from_page(int code) {
  if (code < 0) {
    const int scan = -code;
    if (scan > 0 && scan < 128) return std::string(1, '\0') + static_cast<char>(scan);
    return std::nullopt;
  }
  code &= ~kPastedKey;  // only characters are pasted
  switch (code) {
    case '\r':
    case '\b':
    case '\t':
    case 0x1B: return std::string(1, static_cast<char>(code));
    default: break;
  }
  if (code < 0x20 || code == 0x7F) return std::nullopt;
  const int byte = unicode_to_cp437(static_cast<char32_t>(code));
  // Refuses a negative result and a character that maps to a control byte.
  if (byte < 0x20 || byte == 0x7F) return std::nullopt;
  return std::string(1, static_cast<char>(byte));
}

}  // namespace morbi
