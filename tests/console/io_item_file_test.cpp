// Item files (the leaderboard, the sprites), numbers as typed or stored, and reading a file.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "console/item_file.h"
#include "platform/files.h"

namespace morbi {
namespace {

// The tests feed bytes to the item reader and text to the number parser, and compare the results
// exactly. Items leave the reader as untyped text, with a quoted flag and a line number, and only
// parse_number decides whether such text is a number. append_record goes the other way, building
// records in the CR LF form that the first reader case takes apart. This helper drains a reader
// until next() gives nothing, then checks that it stopped at the end of the bytes and not earlier.
// The last test covers the error text of a file that cannot be opened.
std::vector<Item> all_items(const std::string& bytes) {
  ItemReader reader(bytes);
  std::vector<Item> items;
  while (std::optional<Item> item = reader.next()) items.push_back(*item);
  EXPECT_TRUE(reader.at_end());
  return items;
}

// The texts and quoted lists run in parallel, one entry per expected item in file order, so a new
// case must fill both to the same length.
struct ReaderCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> texts;
  std::vector<bool> quoted;
};

TEST(ItemReader, ReadsRecordsAsTheLeaderboardAndSpritesWriteThem) {
  const std::vector<ReaderCase> cases = {
      {"CR LF records",
       "\"Mario\",2500\r\n\"       \",0\r\n",
       {"Mario", "2500", "       ", "0"},
       {true, false, true, false}},
      {"LF only", "\"Anna\",-3\n\"Bea\",.5\n", {"Anna", "-3", "Bea", ".5"}, {true, false, true, false}},
      {"blanks around items", "  12 ,  -.044\t,7  \r\n", {"12", "-.044", "7"}, {false, false, false}},
      {"quoted commas and blanks", "\" a, b \",1", {" a, b ", "1"}, {true, false}},
      {"unquoted string trimmed", "  Ciao mondo  ,2", {"Ciao mondo", "2"}, {false, false}},
      {"empty item between commas", "1,,2", {"1", "", "2"}, {false, false, false}},
      {"unterminated quote ends at the line end", "\"abc\r\n5", {"abc", "5"}, {true, false}},
      {"no final line end", "1,2", {"1", "2"}, {false, false}},
      {"empty file", "", {}, {}},
      {"only line ends", "\r\n\r\n", {}, {}},
  };
  for (const ReaderCase& c : cases) {
    const std::vector<Item> items = all_items(c.bytes);
    // A wrong item count has to stop the test here, because the loop below indexes the expected
    // lists by the number of items actually read.
    ASSERT_EQ(items.size(), c.texts.size()) << c.what;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].text, c.texts[i]) << c.what << ", item " << i;
      EXPECT_EQ(items[i].quoted, c.quoted[i]) << c.what << ", item " << i;
    }
  }
}

TEST(ItemReader, CountsLinesSoMessagesCanNameThem) {
  const std::vector<Item> items = all_items("1,2\r\n\r\n3\n4");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].line, 1);
  EXPECT_EQ(items[1].line, 1);
  EXPECT_EQ(items[2].line, 3);
  EXPECT_EQ(items[3].line, 4);
}

TEST(ParseNumber, AcceptsDecimalNumbersAsTypedOrStored) {
  const std::vector<std::pair<const char*, float>> accepted = {
      {"0", 0.0f},           {"-0", -0.0f},    {".5", 0.5f},      {"5.", 5.0f},
      {"10000.5", 10000.5f}, {"1e3", 1000.0f}, {"1E-3", 0.001f},  {" 5 ", 5.0f},
      {"-.044", -0.044f},    {"+7", 7.0f},     {"2500", 2500.0f}, {"0.59999996", 0.59999996f},
      {"1e-50", 0.0f},
  };
  for (const auto& [text, value] : accepted) {
    const std::optional<float> got = parse_number(text);
    ASSERT_TRUE(got) << "\"" << text << "\" was refused as a number";
    EXPECT_EQ(*got, value) << text;
    // The sign needs its own check because -0.0f == 0.0f holds, so the comparison above would let
    // "-0" lose its minus.
    EXPECT_EQ(std::signbit(*got), std::signbit(value)) << text;
  }
}

// Overflow is refused while underflow is not: 1e40 exceeds the largest float, about 3.4e38, but
// 1e-50 in the test above becomes 0.
TEST(ParseNumber, RefusesTextThatIsNotAFiniteNumber) {
  for (const char* text : {"1e999", "1e40", "-1e40", "nan", "inf", "-inf", "", "   ", ".", "-", "12abc", "1e", "1e+",
                           "--1", "1,5", "0x10", "1 2", "e3", "infinity"}) {
    EXPECT_FALSE(parse_number(text)) << "\"" << text << "\" was taken as a number";
  }
}

TEST(AppendRecord, WritesQuotedNameCommaNumberAndCrLf) {
  std::string out;
  append_record(out, "       ", "0");
  append_record(out, "Mario", "-2500");
  EXPECT_EQ(out, "\"       \",0\r\n\"Mario\",-2500\r\n");
}

TEST(ReadFile, MissingFileIsReportedByName) {
  std::string error;
  EXPECT_FALSE(platform::read_file("/nonexistent-morbi/graduor", &error));
  EXPECT_NE(error.find("/nonexistent-morbi/graduor"), std::string::npos) << error;
}

}  // namespace
}  // namespace morbi
