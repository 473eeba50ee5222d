// The page's keys as the program receives them: the same CP437 bytes and scan codes as the
// window's keyboard.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "hosts/web/web_keys.h"

namespace morbi {
namespace {

// Checks the number the page sends for a key that gives a character or a control code. Where the
// program has no such key the result must be nullopt, not a substitute character.
TEST(PageKeys, MapToTheProgramsKeys) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    int code;
    std::optional<std::string> key;
  };
  // Characters arrive as Unicode numbers and leave as one CP437 byte: 0xE8 becomes 0x8A. The
  // numbers with a high bit set guard against cutting to a byte, which would turn 0x40000062 into
  // a plain b.
  const std::vector<Case> cases = {
      {"a letter", 'a', "a"},
      {"a blank", ' ', " "},
      {"e grave from any layout", 0xE8, "\x8A"},
      {"u grave", 0xF9, "\x97"},
      {"a Greek alpha the code page has", 0x3B1, "\xE0"},
      {"the euro sign, which the code page lacks", 0x20AC, std::nullopt},
      {"an emoji", 0x1F600, std::nullopt},
      {"Enter", 13, "\r"},
      {"Backspace", 8, "\b"},
      {"Esc", 27, "\x1b"},
      {"Tab", 9, "\t"},
      {"a control code no key sends", 1, std::nullopt},
      {"Delete as a character", 0x7F, std::nullopt},
      {"a negative number, which no key is", -72, std::nullopt},
      {"the first number beyond Unicode", 0x110000, std::nullopt},
      {"a letter with a high bit set, which no key is", 'b' | 0x40000000, std::nullopt},
      {"Enter with a high bit set", 13 | 0x40000000, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_from_page(c.code), c.key) << c.what;
}

// Builds the two bytes of an extended key, so ext(72) is 0 and then 72. The zero is made by count
// because a string made from a plain literal would end at it.
std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Names must match whole and in their exact case. F1 to F10 run from 59 to 68, so F9 is 59 + 8 =
// 67, and F11 has no code here.
TEST(PageKeys, ExtendedKeysByTheBrowsersNamesGiveTheOldKeyboardsScanCodes) {
  const struct {
    const char* name;
    std::optional<std::string> key;
  } cases[] = {
      {"ArrowUp", ext(72)},
      {"ArrowDown", ext(80)},
      {"ArrowLeft", ext(75)},
      {"ArrowRight", ext(77)},
      {"Home", ext(71)},
      {"End", ext(79)},
      {"PageUp", ext(73)},
      {"PageDown", ext(81)},
      {"Insert", ext(82)},
      {"Delete", ext(83)},
      {"F1", ext(59)},
      {"F2", ext(60)},
      {"F9", ext(67)},
      {"F10", ext(68)},
      {"F11", std::nullopt},
      {"Shift", std::nullopt},
      {"arrowup", std::nullopt},
      {"", std::nullopt},
      {"ArrowUpX", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_page_name(c.name), c.key) << c.name;
}

// The table the page keys by: each name the browser gives a key the game reads, with what the
// page sends for it, a name (a string) or a control code (a number), and what the game makes of that.
TEST(PageKeys, TheTableTellsThePageWhatToSendForEachNamedKey) {
  std::map<std::string, std::string> table;  // name -> what the page sends, as JSON
  const std::string json = page_key_table();
  ASSERT_TRUE(std::regex_match(json, std::regex(R"re(\{("\w+":("\w+"|\d+),)*"\w+":("\w+"|\d+)\})re"))) << json;
  const std::regex entry(R"re("(\w+)":("\w+"|\d+))re");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(table.emplace((*it)[1], (*it)[2]).second) << "twice: " << (*it)[1];

  const struct {
    const char* name;
    const char* sent;
    std::string key;
  } expected[] = {
      {"ArrowUp", "\"ArrowUp\"", ext(72)},
      {"ArrowDown", "\"ArrowDown\"", ext(80)},
      {"ArrowLeft", "\"ArrowLeft\"", ext(75)},
      {"ArrowRight", "\"ArrowRight\"", ext(77)},
      {"Home", "\"Home\"", ext(71)},
      {"End", "\"End\"", ext(79)},
      {"PageUp", "\"PageUp\"", ext(73)},
      {"PageDown", "\"PageDown\"", ext(81)},
      {"Insert", "\"Insert\"", ext(82)},
      {"Delete", "\"Delete\"", ext(83)},
      {"F1", "\"F1\"", ext(59)},
      {"F2", "\"F2\"", ext(60)},
      {"F3", "\"F3\"", ext(61)},
      {"F4", "\"F4\"", ext(62)},
      {"F5", "\"F5\"", ext(63)},
      {"F6", "\"F6\"", ext(64)},
      {"F7", "\"F7\"", ext(65)},
      {"F8", "\"F8\"", ext(66)},
      {"F9", "\"F9\"", ext(67)},
      {"F10", "\"F10\"", ext(68)},
      {"Enter", "13", "\r"},
      {"Backspace", "8", "\b"},
      {"Escape", "27", "\x1b"},
      {"Tab", "9", "\t"},
  };
  EXPECT_EQ(table.size(), std::size(expected)) << json;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(table.contains(e.name));
    const std::string& sent = table[e.name];
    EXPECT_EQ(sent, e.sent);
    const std::optional<std::string> key =
        sent.front() == '"' ? key_from_page_name(sent.substr(1, sent.size() - 2)) : key_from_page(std::stoi(sent));
    EXPECT_EQ(key, e.key);
  }
}

}  // namespace
}  // namespace morbi
