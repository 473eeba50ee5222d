// Keys for the game's routines given exactly as the program receives them (one CP437
// character, or code 0 and a scan code), for the rig's `typed`; and whole rows as they read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/rig.h"

namespace morbi::test {

inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";

/// The keys of a typed text, one a character, followed by Enter.
inline std::vector<std::string> line_keys(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  keys.push_back(kEnter);
  return keys;
}

inline void append(std::vector<std::string>& keys, const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

/// The text padded with blanks to the screen's width, as a whole row reads.
inline std::string full_row(std::string_view utf8, std::size_t width = 40) {
  std::size_t characters = 0;
  for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  std::string row(utf8);
  if (characters < width) row.append(width - characters, ' ');
  return row;
}

}  // namespace morbi::test
