/*
 * Replaces zero bytes with blanks in a copy, then converts the whole to UTF-8.
 */
#include "caption/typed_text.h"

#include "console/cp437.h"

namespace morbi::cues {

std::string typed_as_utf8(std::string_view cp437) {
  std::string bytes(cp437);
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  return cp437_to_utf8(bytes);
}

}  // namespace morbi::cues
