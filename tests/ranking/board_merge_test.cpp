// The merge of a save, without files: the board on disk now, this run's results placed into it
// by the same rule as in play.
#include <gtest/gtest.h>

#include "ranking/board_merge.h"
#include "tests/ranking/board_files.h"

namespace morbi::test {
namespace {

// Builds a whole board file: the given records in order, then reset records up to twenty. One kept
// record is followed by 19 resets. Points are passed as text so that a case states the exact
// digits expected in the file.
std::string records(std::initializer_list<std::pair<const char*, const char*>> kept) {
  std::string bytes;
  for (const auto& [name, points] : kept) bytes += "\"" + std::string(name) + "\"," + points + "\r\n";
  return bytes + repeat(kResetRecord, 20 - static_cast<int>(kept.size()));
}

TEST(BoardMerge, ResultsArePlacedIntoTheBoardAsAnotherGameLeftIt) {
  const struct {
    const char* what;
    std::optional<std::string> on_disk;
    std::vector<LeaderboardEntry> results;
    std::string expected;
    // One place for the whole merge, counted from 1. With Mario at 700 and then Bea at 800 it is
    // 1, which is Bea's, although Mario ends third, below Anna's equal 700.
    std::optional<int> place;
  } cases[] = {
      {"another game's result above ours",
       records({{"Anna", "9000"}}),
       {{"Mario", 2500}},
       records({{"Anna", "9000"}, {"Mario", "2500"}}),
       2},
      {"another game's result below ours",
       records({{"Anna", "100"}}),
       {{"Mario", 2500}},
       records({{"Mario", "2500"}, {"Anna", "100"}}),
       1},
      {"equal points: the result already on disk stays above",
       records({{"Anna", "2500"}}),
       {{"Mario", 2500}},
       records({{"Anna", "2500"}, {"Mario", "2500"}}),
       2},
      {"two unsaved results in the order they were earned",
       records({{"Anna", "700"}}),
       {{"Mario", 700}, {"Bea", 800}},
       records({{"Bea", "800"}, {"Anna", "700"}, {"Mario", "700"}}),
       1},
      {"a full board of better results: no place",
       repeat("\"Top\",9999\r\n", 20),
       {{"Mario", 2500}},
       repeat("\"Top\",9999\r\n", 20),
       std::nullopt},
      {"a damaged file: its good records and ours",
       "\"Anna\",900\r\nrubbish\r\n",
       {{"Mario", 2500}},
       records({{"Mario", "2500"}, {"Anna", "900"}}),
       1},
  };
  // Filled with P1 to P20 at one point, so an entry taken from the board in play instead of the
  // disk would show up in the merged bytes.
  Leaderboard unused = board_of(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MergedBoard merged = merge_results(c.on_disk, unused, 1, c.results);
    EXPECT_EQ(merged.bytes, c.expected);
    EXPECT_EQ(merged.place, c.place);
  }
}

// The result is already on the board in play and is passed again as unsaved. It must come out
// once: placing it a second time would write two Mario records.
TEST(BoardMerge, WithoutAFileTheBoardInPlayIsWrittenAsItStands) {
  Leaderboard in_play = empty_board();
  in_play.entries[0] = {"Mario", 2500};
  const MergedBoard merged = merge_results(std::nullopt, in_play, 1, {{"Mario", 2500}});
  EXPECT_EQ(merged.bytes, records({{"Mario", "2500"}}));
  EXPECT_EQ(merged.place, 1);
  // A missing file is not damage.
  EXPECT_FALSE(merged.damage.damaged());
}

}  // namespace
}  // namespace morbi::test
