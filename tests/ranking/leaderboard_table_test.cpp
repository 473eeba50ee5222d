// Placing a result among the twenty and showing the table with the player's place marked.
#include <gtest/gtest.h>

#include "ranking/leaderboard.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

constexpr std::uint8_t kTableColours = 0x1F;      // bright white on blue
constexpr std::uint8_t kHighlightColours = 0x24;  // red on green

// One row of the table: the board before the placing, the winnings offered, and the 1-based place
// expected. An empty place means that the result does not enter the board.
struct PlaceCase {
  const char* what;
  Leaderboard board;
  float winnings;
  std::optional<int> place;
};

// Takes the board by value, so the caller's copy stays as it was and the changed one is returned.
// Places count from 1: place 20 writes entries[19]. Nothing checks the range, so a place must lie
// between 1 and the number of entries.
Leaderboard with(Leaderboard board, std::initializer_list<std::pair<int, LeaderboardEntry>> changes) {
  for (const auto& [place, entry] : changes) board.entries[static_cast<std::size_t>(place - 1)] = entry;
  return board;
}

TEST(PlaceScore, FindsThePlaceBelowEveryEntryWithAtLeastAsManyPoints) {
  const PlaceCase cases[] = {
      {"a result over twenty empty entries", board_of(0), 2500, 1},
      {"equal points stay above the new entry",
       with(board_of(0), {{1, {"A", 9000}}, {2, {"B", 8000}}, {3, {"C", 8000}}}), 8000, 4},
      {"equal to the last entry", board_of(100), 100, std::nullopt},
      {"below the last entry", board_of(100), 99.5f, std::nullopt},
      {"just above the last entry", with(board_of(500), {{20, {"Z", 10}}}), 20, 20},
      {"nought over zero entries", board_of(0), 0, std::nullopt},
      {"nought over a negative last entry", with(board_of(0), {{20, {"Z", -1}}}), 0, 20},
      {"a fraction of a lira over zero entries", board_of(0), 0.5f, 1},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.p.game.player_name = "Mario";
    // The rig gets a copy, so c.board still holds the state before the placing when the expected
    // board is built from it below.
    rig.p.leaderboard.records = c.board;
    // One call is checked twice: for the place it returns and for what it does to the records.
    const std::optional<int> place = place_score(rig.p.leaderboard, rig.p.game.player_name, c.winnings);
    EXPECT_EQ(place, c.place);

    // The expected board: entries from the place down move one lower, the last one drops out.
    Leaderboard expected = c.board;
    // With no place, the expected board stays equal to the starting one, so a refused result must
    // leave every entry untouched.
    if (c.place) {
      const auto at = static_cast<std::size_t>(*c.place - 1);
      // Runs from the bottom up so that each entry is copied before it is overwritten. For place
      // 4, entries[18] goes to entries[19] first and entries[3] to entries[4] last, which frees
      // index 3. For place 20 the loop does not run and the last entry is simply replaced.
      for (std::size_t j = expected.entries.size() - 1; j > at; --j) expected.entries[j] = expected.entries[j - 1];
      expected.entries[at] = {"Mario", c.winnings};
    }
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
      EXPECT_EQ(rig.p.leaderboard.records.entries[i].name, expected.entries[i].name) << "place " << i + 1;
      EXPECT_EQ(rig.p.leaderboard.records.entries[i].points, expected.entries[i].points) << "place " << i + 1;
    }
  }
}

// The screen as it stands when the table waits for its key.
struct TableShot {
  // Screen row r is at index r - 1, and place j stands on row j + 3, so its text is rows[j + 2]
  // and its colour number_colours[j - 1].
  std::vector<std::string> rows;             // rows 1 to 25
  std::vector<std::uint8_t> number_colours;  // attribute at column 3 of rows 4 to 23
};

TableShot show_table(Rig& rig, int place) {
  TableShot shot;
  // The picture has to be taken during the wait, because the table clears the screen once its key
  // arrives. Each wait appends 25 more rows, so a size of exactly 25 also shows that there was a
  // single wait.
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    for (int r = 1; r <= 25; ++r) shot.rows.push_back(rig.row(r));
    for (int r = 4; r <= 23; ++r) shot.number_colours.push_back(screen.text_attr(r, 3));
  };
  show_leaderboard(rig.p.con, rig.p.leaderboard, place);
  return shot;
}

TEST(LeaderboardTable, ShowsOnlyEntriesOfAtLeastOneLiraAndMarksThePlace) {
  Rig rig(with_keys("<Enter>"));
  rig.p.game.player_name = "Mario";
  rig.p.leaderboard.records = board_of(0);
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 2500), 1);
  const TableShot shot = show_table(rig, 1);
  // Stops the test here if nothing was captured, since the lines below index into the rows.
  ASSERT_EQ(shot.rows.size(), 25u) << "the table did not wait for a key";
  EXPECT_EQ(shot.rows[0], text_row({{1, "  Complimenti, ottima prestazione !!!"}}));
  EXPECT_EQ(shot.rows[1], text_row({}));
  EXPECT_EQ(shot.rows[2], text_row({{1, "Posizione       Nome          Punti"}}));
  // The number begins at column 2 with a blank, so its first digit falls on column 3, where the
  // colours are sampled. Points are right-aligned in five columns from 34.
  EXPECT_EQ(shot.rows[3], text_row({{2, " 1 "}, {16, "Mario"}, {34, " 2500"}}));
  for (int j = 2; j <= 20; ++j)
    EXPECT_EQ(shot.rows[static_cast<std::size_t>(j + 2)], text_row({{2, " " + std::to_string(j) + " "}}))
        << "an empty entry shows more than its number on row " << j + 3;
  EXPECT_EQ(shot.number_colours[0], kHighlightColours) << "the player's place is not marked";
  EXPECT_EQ(shot.number_colours[1], kTableColours);
  EXPECT_EQ(rig.con.adapter().mode, ScreenMode::Text);
  // From here on the live screen is read, after show_leaderboard has returned, not the shot taken
  // during the wait.
  EXPECT_EQ(rig.con.adapter().text_attr(1, 1), kHighlightColours) << "the final clear is not in the highlight colours";
  EXPECT_EQ(rig.row(1), text_row({})) << "the table stays on the screen after its key";
}

TEST(LeaderboardTable, AFractionOfALiraIsStoredButListedOnlyByItsMarkedNumber) {
  Rig rig(with_keys("<Enter>"));
  rig.p.game.player_name = "Mario";
  rig.p.leaderboard.records = with(empty_board(), {{1, {"Anna", 300}}, {2, {"Bea", 1}}});
  // Half a lira ranks below Bea's 1 but above the zero entries, hence place 3.
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 0.5f), 3);
  const TableShot shot = show_table(rig, 3);
  EXPECT_EQ(shot.rows[3], text_row({{2, " 1 "}, {16, "Anna"}, {34, "  300"}}));
  EXPECT_EQ(shot.rows[4], text_row({{2, " 2 "}, {16, "Bea"}, {34, "    1"}})) << "one lira is not listed";
  EXPECT_EQ(shot.rows[5], text_row({{2, " 3 "}})) << "half a lira shows a name or points";
  EXPECT_EQ(shot.number_colours[2], kHighlightColours) << "the place of half a lira is not marked";

  save_leaderboard(rig.p.con, rig.p.leaderboard);
  const std::string bytes = file_bytes(rig.dir() / "graduor");
  // Three filled records and 17 reset ones make up the twenty. The fraction hidden on the screen
  // must survive in the file, written without a leading zero.
  EXPECT_EQ(bytes, "\"Anna\",300\r\n\"Bea\",1\r\n\"Mario\",.5\r\n" + repeat(kResetRecord, 17));
}

TEST(LeaderboardTable, TwoDigitPlacesAreMarkedInTheSameColumns) {
  Rig rig(with_keys("<Enter>"));
  rig.p.game.player_name = "Mario";
  rig.p.leaderboard.records = with(board_of(500), {{20, {"Z", 10}}});
  // 20 points beat the last entry's 10 but not the 500 above it, so the result replaces Z and
  // nothing else moves.
  ASSERT_EQ(place_score(rig.p.leaderboard, rig.p.game.player_name, 20), 20);
  const TableShot shot = show_table(rig, 20);
  EXPECT_EQ(shot.rows[22], text_row({{2, " 20 "}, {16, "Mario"}, {34, "   20"}}));
  EXPECT_EQ(shot.rows[21], text_row({{2, " 19 "}, {16, "P19"}, {34, "  500"}}));
  EXPECT_EQ(shot.number_colours[19], kHighlightColours);
  EXPECT_EQ(shot.number_colours[18], kTableColours);
}

}  // namespace
}  // namespace morbi::test
