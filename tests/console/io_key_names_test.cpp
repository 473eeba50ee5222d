// The named keys: the key script's words and the browser's names for the extended keys and the
// control keys, checked against the old keyboard's scan codes, and every key the program reads
// written as a word of the key script and read back.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/key_names.h"
#include "hosts/script/script_host.h"

namespace morbi {
namespace {

std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// The old keyboard's two bytes for each extended key, from its scan code table.
struct Named {
  const char* word;
  const char* browser;
  std::string key;
};
const std::vector<Named>& old_keyboard() {
  static const std::vector<Named> keys = {
      {"F1", "F1", ext(59)},        {"F2", "F2", ext(60)},          {"F3", "F3", ext(61)},
      {"F4", "F4", ext(62)},        {"F5", "F5", ext(63)},          {"F6", "F6", ext(64)},
      {"F7", "F7", ext(65)},        {"F8", "F8", ext(66)},          {"F9", "F9", ext(67)},
      {"F10", "F10", ext(68)},      {"Home", "Home", ext(71)},      {"Up", "ArrowUp", ext(72)},
      {"PgUp", "PageUp", ext(73)},  {"Left", "ArrowLeft", ext(75)}, {"Right", "ArrowRight", ext(77)},
      {"End", "End", ext(79)},      {"Down", "ArrowDown", ext(80)}, {"PgDn", "PageDown", ext(81)},
      {"Ins", "Insert", ext(82)},   {"Del", "Delete", ext(83)},     {"Enter", nullptr, "\r"},
      {"Backspace", nullptr, "\b"}, {"Esc", nullptr, "\x1b"},       {"Tab", nullptr, "\t"},
      {"Space", nullptr, " "},
  };
  return keys;
}

TEST(KeyNames, EachNameGivesTheOldKeyboardsBytes) {
  for (const Named& k : old_keyboard()) {
    SCOPED_TRACE(k.word);
    EXPECT_EQ(key_of_script_word(k.word), k.key);
    EXPECT_EQ(key_script_word(k.key), std::string("<") + k.word + ">");
    if (k.browser) {
      EXPECT_EQ(key_of_browser_name(k.browser), k.key);
    }
  }
}

TEST(KeyNames, WordsAnyCaseBrowserNamesExactly) {
  const struct {
    const char* word;
    std::optional<std::string> key;
  } words[] = {
      {"enter", "\r"},  {"ENTER", "\r"}, {"pgdn", ext(81)}, {"f10", ext(68)}, {"F11", {}},
      {"PageDown", {}}, {"", {}},        {"Up ", {}},       {"Escape", {}},
  };
  for (const auto& w : words) EXPECT_EQ(key_of_script_word(w.word), w.key) << w.word;
  const char* const not_browser_names[] = {"arrowup", "Up", "PgUp", "Enter", "F11", "Shift", "", "ArrowUpX"};
  for (const char* name : not_browser_names) EXPECT_EQ(key_of_browser_name(name), std::nullopt) << name;
}

// Every key the program can read, the extended ones and each byte, written as a word and read
// back as itself; the ones with no word are exactly those no keyboard sends.
TEST(KeyNames, EveryKeyComesBackFromItsWord) {
  std::set<std::string> named_extended;
  for (const Named& k : old_keyboard())
    if (k.key.size() == 2) named_extended.insert(k.key);
  for (int scan = 0; scan < 256; ++scan) {
    const std::string key = ext(scan);
    const std::string word = key_script_word(key);
    EXPECT_EQ(word.empty(), !named_extended.contains(key)) << "scan code " << scan;
    if (!word.empty()) {
      EXPECT_EQ(parse_key_script(word), std::vector<std::string>{key}) << word;
    }
  }
  const std::set<int> typed_controls = {'\r', '\b', 0x1B, '\t'};
  for (int byte = 0; byte < 256; ++byte) {
    const std::string key(1, static_cast<char>(byte));
    const std::string word = key_script_word(key);
    const bool sent = (byte >= 0x20 && byte != 0x7F && byte != 0xFF) || typed_controls.contains(byte);
    EXPECT_EQ(!word.empty(), sent) << "byte " << byte;
    if (!word.empty()) {
      EXPECT_EQ(parse_key_script(word), std::vector<std::string>{key}) << "byte " << byte;
    }
  }
  EXPECT_EQ(key_script_word(""), "");
  EXPECT_EQ(key_script_word("ab"), "");
  EXPECT_EQ(key_script_word(ext(72) + "x"), "");
}

}  // namespace
}  // namespace morbi
