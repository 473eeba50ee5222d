/*
 * Splits a key script at blanks and turns each token into keys: a name in angle brackets becomes
 * one key, any other token one key per character, as its code page 437 byte. A token that cannot
 * be typed throws, so a script comes back whole or not at all.
 */
#include <optional>
#include <stdexcept>
#include <string>

#include "console/cp437.h"
#include "console/key_names.h"
#include "hosts/script/script_host.h"

namespace morbi {

std::vector<std::string> parse_key_script(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < utf8.size()) {
    while (i < utf8.size() && blank(utf8[i])) ++i;
    const std::size_t start = i;
    while (i < utf8.size() && !blank(utf8[i])) ++i;
    // Blanks at the end of the script leave an empty token, which ends the loop.
    if (start == i) break;
    const std::string_view token = utf8.substr(start, i - start);

    // A lone "<" or the pair "<>" is too short to hold a name and is typed as plain characters.
    if (token.size() > 2 && token.front() == '<' && token.back() == '>') {
      const std::optional<std::string> named = key_of_script_word(token.substr(1, token.size() - 2));
      if (!named) throw std::invalid_argument("key script: unknown key " + std::string(token));
      keys.push_back(*named);
      continue;
    }
    for (std::size_t k = 0; k < token.size();) {
      const char32_t cp = next_code_point(token, k);
      if (cp == kBrokenUtf8)
        throw std::invalid_argument("key script: token \"" + std::string(token) + "\" is not valid UTF-8");
      const int byte = unicode_to_cp437(cp);
      if (byte < 0)
        throw std::invalid_argument("key script: token \"" + std::string(token) +
                                    "\" holds a character the keyboard cannot type");
      keys.emplace_back(1, static_cast<char>(byte));
    }
  }
  return keys;
}

}  // namespace morbi
