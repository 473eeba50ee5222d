/*
 * Turns the text of a key script into the byte strings the keyboard buffer takes, one per key
 * press. The text is cut at blanks; a token in angle brackets is looked up in a table built on
 * first use, and other tokens are typed character by character in code page 437. A token that
 * cannot be typed throws, so the caller gets the whole list or none of it.
 */
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "console/cp437.h"
#include "hosts/script/script_host.h"

namespace morbi {
namespace {

struct NamedKey {
  const char* name;
  std::string key;
};

// The zero is given with its count, because a literal "\0" would convert to an empty string.
std::string extended(char scan) { return std::string(1, '\0') + scan; }

const std::vector<NamedKey>& named_keys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> k{
        {"enter", "\r"},          {"backspace", "\b"},     {"esc", "\x1b"},         {"tab", "\t"},
        {"space", " "},           {"up", extended('H')},   {"down", extended('P')}, {"left", extended('K')},
        {"right", extended('M')}, {"home", extended('G')}, {"end", extended('O')},  {"pgup", extended('I')},
        {"pgdn", extended('Q')},  {"ins", extended('R')},  {"del", extended('S')},
    };
    static const char* const function_names[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"};
    // The scan codes run on from 59: f1 gives 59 and f10 gives 68.
    for (int i = 0; i < 10; ++i) k.push_back({function_names[i], extended(static_cast<char>(59 + i))});
    return k;
  }();
  return keys;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
  // above 127 can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::vector<std::string> parse_key_script(std::string_view utf8) {
  std::vector<std::string> keys;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < utf8.size()) {
    while (i < utf8.size() && blank(utf8[i])) ++i;
    const std::size_t start = i;
    while (i < utf8.size() && !blank(utf8[i])) ++i;
    if (start == i) break;
    const std::string_view token = utf8.substr(start, i - start);

    // The brackets must enclose the whole token and hold something: "<Enter>" is one key, while
    // "<>" and "a<enter>" are typed as they stand.
    if (token.size() > 2 && token.front() == '<' && token.back() == '>') {
      const std::string name = lower(token.substr(1, token.size() - 2));
      const auto& named = named_keys();
      const auto found = std::find_if(named.begin(), named.end(), [&](const NamedKey& k) { return name == k.name; });
      if (found == named.end()) throw std::invalid_argument("key script: unknown key " + std::string(token));
      keys.push_back(found->key);
      continue;
    }
    // next_code_point moves k past the bytes it read, so the loop has no step of its own.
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
