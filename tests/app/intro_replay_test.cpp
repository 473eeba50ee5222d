// Start-up and introduction played on the script host, looked at at each key pause.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "console/cp437.h"
#include "tests/app/golden_transcript.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Plays start-up and the introduction on a scripted host and compares what stood on the screen at
// each wait for a key. play_introduction hooks the host's input wait, runs start_up and then
// run_introduction, and returns the screens with a count of the tones sounded before the first
// wait. One test compares those screens with the golden winning game, cell colours included. The
// other adds up tone durations to tell whether the march was played.
std::string dump_row(const Adapter& screen, int r) {
  const std::string dump = text_dump(screen);
  std::size_t start = 0;
  // Rows count from 1, so r = 3 steps over two newlines. r must be a row the dump has: a failed
  // find would bring start back to 0.
  for (int i = 1; i < r; ++i) start = dump.find('\n', start) + 1;
  // If no newline follows the last row, find gives npos and substr simply runs to the end.
  return dump.substr(start, dump.find('\n', start) - start);
}

// An empty string counts as blank too.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The screen at each key pause of the introduction, and the tones sounded before the first.
struct Pauses {
  std::vector<Adapter> screens;
  std::size_t tones_before_first = 0;
};

Pauses play_introduction(test::Rig& rig) {
  Pauses seen;
  // Set before start_up, so that a wait in either of the two calls is recorded.
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    // Must come before the push_back below: an empty list is what marks the first pause.
    if (seen.screens.empty()) seen.tones_before_first = rig.host.tones().size();
    seen.screens.push_back(screen);
  };
  start_up(rig.p);
  run_introduction(rig.p);
  return seen;
}

// Adds up only the first count tones; count must not exceed the size of the list.
double ticks_of(const std::vector<ToneEvent>& tones, std::size_t count) {
  double ticks = 0;
  for (std::size_t k = 0; k < count; ++k) ticks += tones[k].duration_ticks;
  return ticks;
}

// The introduction's screens as the golden games pin them ("0001" the invitation, "0003" the
// explanation beside its diagram).
const test::TranscriptScreen& golden_screen(const std::string& name) {
  // Read once, on the first call. Being static, the list outlives the call, so the reference
  // returned stays valid.
  static const std::vector<test::TranscriptScreen> screens = test::read_transcript(test::golden_case_dir("win"));
  for (const test::TranscriptScreen& screen : screens)
    if (screen.name == name) return screen;
  throw std::runtime_error("no screen " + name + " in the golden winning game");
}

std::string without_trailing_blanks(std::string s) {
  // For a string of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

struct Cell {
  int row;
  int col;
};
// Rows and columns count from 1. The first line lies in the text, columns 1 to 30, the second in
// the diagram to its right.
const Cell kYellowCells[] = {{5, 11}, {6, 30},  {7, 3},   {8, 23},  {8, 24},  {8, 28},  {8, 29},
                             {7, 35}, {10, 35}, {13, 36}, {13, 37}, {16, 37}, {19, 35}, {19, 36}};

bool yellow_cell(int row, int col) {
  for (const Cell& c : kYellowCells)
    if (c.row == row && c.col == col) return true;
  return false;
}

TEST(IntroductionReplay, InvitationFreeRunAndExplanationAtTheThreePauses) {
  test::Rig rig({.keys = "<Enter> <Enter> <Enter>", .ahead = "", .clock = "10:20:30"});
  const Pauses seen = play_introduction(rig);
  ASSERT_EQ(seen.screens.size(), 3u);

  const Adapter& invitation = seen.screens[0];
  EXPECT_EQ(invitation.columns, 40);
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(without_trailing_blanks(dump_row(invitation, r)), golden_screen("0001").row(r)) << "invitation row " << r;
  EXPECT_EQ(invitation.text_attr(5, 2), 0x03) << "the invitation is cyan on black";

  const Adapter& free_run = seen.screens[1];
  EXPECT_EQ(free_run.mode, ScreenMode::Graphics);
  // substr counts from 0, so the 17 characters start at column 22.
  EXPECT_EQ(dump_row(free_run, 23).substr(21, 17), "Tempo sec. : 2.05") << "the free run ends at 2.05 s";

  const Adapter& explanation = seen.screens[2];
  for (int r = 1; r <= 22; ++r) {
    EXPECT_EQ(without_trailing_blanks(dump_row(explanation, r)), golden_screen("0003").row(r))
        << "explanation row " << r;
    for (int c = 1; c <= 40; ++c) {
      const int attr = explanation.text_attr(r, c);
      // Tested first because yellow cells lie in both areas: (5, 11) would otherwise be expected
      // cyan and (7, 35) light green.
      if (yellow_cell(r, c)) {
        EXPECT_EQ(attr, 0x0E) << "label at row " << r << ", column " << c << " is yellow";
      } else if (c <= 30) {
        EXPECT_EQ(attr, 0x03) << "explanation text at row " << r << ", column " << c << " is cyan";
      } else if (explanation.text_char(r, c) != ' ') {
        EXPECT_EQ(attr, 0x0A) << "diagram stroke at row " << r << ", column " << c << " is light green";
      }
    }
  }
  EXPECT_TRUE(blank(dump_row(explanation, 23)) && blank(dump_row(explanation, 24)));
}

TEST(IntroductionReplay, MarchPlaysInFullUnlessAKeyIsTypedAhead) {
  struct Case {
    const char* ahead;
    double march_ticks;
  };
  const Case cases[] = {{"", 464}, {"x", 0}};
  for (const Case& c : cases) {
    test::Rig rig({.keys = "<Enter> <Enter> <Enter>", .ahead = c.ahead, .clock = "12:00:00"});
    const Pauses seen = play_introduction(rig);
    // Only tones before the first pause are summed, so those sounded later in the introduction do
    // not count as march.
    EXPECT_DOUBLE_EQ(ticks_of(rig.host.tones(), seen.tones_before_first), c.march_ticks)
        << "march before the introduction, key typed ahead: '" << c.ahead << "'";
    // The key typed ahead is used up by the march's check, not by the introduction's first pause.
    ASSERT_FALSE(seen.screens.empty());
    EXPECT_EQ(dump_row(seen.screens[0], 5).substr(0, 12), " Hai  mai vi") << "ahead: '" << c.ahead << "'";
    EXPECT_EQ(rig.host.keys_left(), 0u) << "each of the three pauses waited for its own key";
  }
}

}  // namespace
}  // namespace morbi
