// Item files (the leaderboard, the sprites), numbers as typed or stored, and the safe rewrite.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "console/item_file.h"
#include "platform/files.h"

namespace morbi {
namespace {

std::vector<Item> all_items(const std::string& bytes) {
  ItemReader reader(bytes);
  std::vector<Item> items;
  while (std::optional<Item> item = reader.next()) items.push_back(*item);
  EXPECT_TRUE(reader.at_end());
  return items;
}

struct ReaderCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> texts;
  std::vector<bool> quoted;
};

TEST(ItemReader, ReadsRecordsAsTheLeaderboardAndSpritesWriteThem) {
  const std::vector<ReaderCase> cases = {
      {"CR LF records", "\"Mario\",2500\r\n\"       \",0\r\n", {"Mario", "2500", "       ", "0"}, {true, false, true, false}},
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
      {"0", 0.0f},       {"-0", -0.0f},      {".5", 0.5f},    {"5.", 5.0f},     {"10000.5", 10000.5f},
      {"1e3", 1000.0f},  {"1E-3", 0.001f},   {" 5 ", 5.0f},   {"-.044", -0.044f}, {"+7", 7.0f},
      {"2500", 2500.0f}, {"0.59999996", 0.59999996f}, {"1e-50", 0.0f},
  };
  for (const auto& [text, value] : accepted) {
    const std::optional<float> got = parse_number(text);
    ASSERT_TRUE(got) << "\"" << text << "\" was refused as a number";
    EXPECT_EQ(*got, value) << text;
    EXPECT_EQ(std::signbit(*got), std::signbit(value)) << text;
  }
}

TEST(ParseNumber, RefusesTextThatIsNotAFiniteNumber) {
  for (const char* text : {"1e999", "1e40", "-1e40", "nan", "inf", "-inf", "", "   ", ".", "-", "12abc", "1e",
                           "1e+", "--1", "1,5", "0x10", "1 2", "e3", "infinity"}) {
    EXPECT_FALSE(parse_number(text)) << "\"" << text << "\" was taken as a number";
  }
}

TEST(AppendRecord, WritesQuotedNameCommaNumberAndCrLf) {
  std::string out;
  append_record(out, "       ", "0");
  append_record(out, "Mario", "-2500");
  EXPECT_EQ(out, "\"       \",0\r\n\"Mario\",-2500\r\n");
}

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("morbi-io-write-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::size_t files_in_folder() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }
  std::filesystem::path dir_;
};

TEST_F(AtomicWrite, ReplacesTheFileAndLeavesNoTemporary) {
  const auto target = dir_ / "graduor";
  std::string error;
  ASSERT_TRUE(write_file_atomic(target, "old\r\n", &error)) << error;
  ASSERT_TRUE(write_file_atomic(target, "new\r\n", &error)) << error;
  EXPECT_EQ(read_file(target, &error).value_or(""), "new\r\n");
  EXPECT_EQ(files_in_folder(), 1u) << "a temporary file was left beside the leaderboard";
}

TEST_F(AtomicWrite, TemporariesLeftByStoppedSavesAreCleanedUp) {
  // A save killed half-way leaves graduor.tmp-<pid>; one of a process still running (this one's
  // parent) is another game's save in progress and stays.
  const auto target = dir_ / "graduor";
  const pid_t gone = 1 << 30;  // above any pid the kernel hands out
  std::ofstream(dir_ / ("graduor.tmp-" + std::to_string(gone))) << "half";
  const auto running = dir_ / ("graduor.tmp-" + std::to_string(::getppid()));
  std::ofstream(running) << "busy";
  std::ofstream(dir_ / "graduor.tmp-notapid") << "other";
  std::string error;
  ASSERT_TRUE(write_file_atomic(target, "new\r\n", &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir_ / ("graduor.tmp-" + std::to_string(gone))))
      << "a dead save's temporary file was left to pile up";
  EXPECT_TRUE(std::filesystem::exists(running)) << "a running game's save was removed";
  EXPECT_TRUE(std::filesystem::exists(dir_ / "graduor.tmp-notapid"));
}

TEST_F(AtomicWrite, FailureKeepsWhatWasThereAndSaysWhy) {
  // A folder in the target's place cannot be replaced by a file: the rename fails after the
  // temporary file is written.
  const auto target = dir_ / "graduor";
  std::filesystem::create_directories(target);
  std::ofstream(target / "inside") << "kept";
  std::string error;
  EXPECT_FALSE(write_file_atomic(target, "new\r\n", &error));
  EXPECT_NE(error.find("graduor"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(read_file(target / "inside", &error).value_or(""), "kept");
  EXPECT_EQ(files_in_folder(), 1u) << "the temporary file was not removed";
}

TEST_F(AtomicWrite, MissingFolderIsReported) {
  std::string error;
  EXPECT_FALSE(write_file_atomic(dir_ / "no-such-folder" / "graduor", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(ReadFile, MissingFileIsReportedByName) {
  std::string error;
  EXPECT_FALSE(read_file("/nonexistent-morbi/graduor", &error));
  EXPECT_NE(error.find("/nonexistent-morbi/graduor"), std::string::npos) << error;
}

}  // namespace
}  // namespace morbi
