/*
 * Linear searches of the two key tables turn a script word or browser name into the key's bytes,
 * and the bytes back into a script word. Words go in without their angle brackets but come out
 * with them.
 */
#include "console/key_names.h"

#include <algorithm>
#include <cctype>

#include "console/cp437.h"

namespace morbi {
namespace {

bool same_word(std::string_view a, std::string_view b) {
  // Passing both ends makes lengths count, so "F1" never matches "F10"; the unsigned parameters
  // keep bytes above 0x7F from reaching std::tolower as negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

std::string bracketed(std::string_view word) { return "<" + std::string(word) + ">"; }

}  // namespace

std::optional<std::string> key_of_script_word(std::string_view word) {
  for (const ExtendedKeyName& named : kExtendedKeyNames)
    if (same_word(word, named.word)) return extended_key(named.code);
  for (const ControlKeyName& named : kControlKeyNames)
    if (same_word(word, named.word)) return std::string(1, named.byte);
  return std::nullopt;
}

std::string key_script_word(std::string_view key) {
  // Bytes 0, 72 give "<Up>"; a scan code outside the table gives "".
  if (key.size() == 2 && key[0] == '\0') {
    for (const ExtendedKeyName& named : kExtendedKeyNames)
      if (static_cast<char>(named.code) == key[1]) return bracketed(named.word);
    return "";
  }
  if (key.size() != 1) return "";
  // Searched before the range check below, which would refuse Enter, Backspace, Esc and Tab.
  for (const ControlKeyName& named : kControlKeyNames)
    if (named.byte == key[0]) return bracketed(named.word);
  const auto byte = static_cast<unsigned char>(key[0]);
  if (byte < 0x20 || byte == 0x7F || byte == 0xFF) return "";
  return cp437_to_utf8(key);
}

std::optional<std::string> key_of_browser_name(std::string_view name) {
  for (const ExtendedKeyName& named : kExtendedKeyNames)
    if (named.browser == name) return extended_key(named.code);
  return std::nullopt;
}

}  // namespace morbi
