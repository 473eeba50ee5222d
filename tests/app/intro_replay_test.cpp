// Start-up and introduction played on the script host, looked at at each key pause.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program.h"
#include "console/cp437.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Runs start-up and the introduction on scripted keys and keeps a copy of the screen at each wait
// for a key, so that the checks are made on stills once the run is over. play_introduction hooks
// the host's wait, calls start_up and then run_introduction, and returns the copies with the
// number of tones heard before the first wait. The first test compares the three stills with the
// tables of text and colours below. The second adds up the lengths of those early tones to tell
// whether the march was played. Rows and columns count from 1, as on the screen, while the tables
// and substr count from 0.
std::string dump_row(const Adapter& screen, int r) {
  const std::string dump = text_dump(screen);
  std::size_t start = 0;
  // Steps over r - 1 line ends, so row 1 starts at 0 and row 3 after the second. r must be a row
  // of the dump: past the last one find gives npos, and npos + 1 wraps to 0, the top again.
  for (int i = 1; i < r; ++i) start = dump.find('\n', start) + 1;
  // If no line end follows the last row, the length comes out huge and substr cuts it at the end
  // of the dump.
  return dump.substr(start, dump.find('\n', start) - start);
}

// An empty string counts as blank, which the invitation check needs when the expected text fills
// its whole row.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The screen at each key pause of the introduction, and the tones sounded before the first.
struct Pauses {
  std::vector<Adapter> screens;
  // Stays 0 if no pause ever comes, so a caller checks that screens is not empty before it trusts
  // a silent march.
  std::size_t tones_before_first = 0;
};

Pauses play_introduction(test::Rig& rig) {
  Pauses seen;
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    // Must come before the push_back: the empty list is what marks the first pause, and later
    // pauses leave the count alone.
    if (seen.screens.empty()) seen.tones_before_first = rig.host.tones().size();
    // Stored by value, because the program goes on drawing on the screen it passes here.
    seen.screens.push_back(screen);
  };
  start_up(rig.p);
  run_introduction(rig.p);
  return seen;
}

// Length in ticks of the first count tones, 0 for none; count may not exceed the size of the list.
double ticks_of(const std::vector<ToneEvent>& tones, std::size_t count) {
  double ticks = 0;
  for (std::size_t k = 0; k < count; ++k) ticks += tones[k].duration_ticks;
  return ticks;
}

// Rows 1 to 15 without their trailing blanks, which the check tests apart; the rows below them are
// expected empty.
const char* const kInvitation[] = {"",
                                   "",
                                   "",
                                   "",
                                   " Hai  mai visto  il moto  libero  di un",
                                   " pendolo doppio a testa in giù ?",
                                   "",
                                   "",
                                   " Se non ti  è mai  capitata una  simile",
                                   " opportunità, fallo  adesso, perchè  ti",
                                   " assicuro che è una cosa molto interes-",
                                   " sante.",
                                   "",
                                   "",
                                   " Eccolo:"};

// Rows 1 to 22, each padded to 30 columns: with two blanks and the 8 columns of the diagram they
// make up the full row of 40.
const char* const kExplanation[] = {
    "Il sistema che  hai appena vi-", "sto  muoversi  è  rappresenta-", "to  schematicamente  qui a de-",
    "stra.  Esso é costituito da un", "carrello (C) di massa 1 chilo,", "cui sono  collegate due aste 1",
    "e 2 lunghe  1 metro  e recanti", "al vertice due sfere (S1 e S2)", "di massa 1 chilo ciascuna.    ",
    "Scopo  di  questo  gioco  è di", "riuscire  a determinare  ad un", "certo istante  la posizione di",
    "S1 rispetto alla verticale per", "C, la posizione di S2 rispetto", "alla  verticale per S1,  ed il",
    "segno  della componente  oriz-", "zontale delle velocità di S1 e", "S2,  semplicemente  osservando",
    "il moto  del  carrello per  un", "intervallo di tempo e a parti-", "re da condizioni  iniziali in-",
    "cognite stabilite casualmente."};

// Columns 33–40 of rows 1 to 22: the cart, the two rods and spheres, and their labels.
const char* const kDiagram[] = {"        ", "        ",  "        ",  "        ",  "     ooo",  "     \\ /",
                                "  C   o ", "     /  ",  "    /   ",  "  1/    ",  "  /     ",  " /      ",
                                "o  S1   ", " \\      ", "  \\     ", "   \\2   ", "    \\   ", "     \\  ",
                                "  S2  o ", "        ",  "        ",  "        "};

struct Cell {
  int row;
  int col;
};
// Cells of the labels in the text and in the diagram. The C of "(C)" in row 5 is its 11th
// character, hence {5, 11}; the C in row 7 of the diagram is the third of a strip that starts at
// column 33, hence {7, 35}.
const Cell kYellowCells[] = {{5, 11}, {6, 30},  {7, 3},   {8, 23},  {8, 24},  {8, 28},  {8, 29},
                             {7, 35}, {10, 35}, {13, 36}, {13, 37}, {16, 37}, {19, 35}, {19, 36}};

bool yellow_cell(int row, int col) {
  for (const Cell& c : kYellowCells)
    if (c.row == row && c.col == col) return true;
  return false;
}

TEST(IntroductionReplay, InvitationFreeRunAndExplanationAtTheThreePauses) {
  // Nothing is typed ahead, so the march plays, and each Enter answers one pause. The fixed clock
  // gives every run the same seed.
  test::Rig rig({.keys = "<Enter> <Enter> <Enter>", .ahead = "", .clock = "10:20:30"});
  const Pauses seen = play_introduction(rig);
  ASSERT_EQ(seen.screens.size(), 3u);

  const Adapter& invitation = seen.screens[0];
  EXPECT_EQ(invitation.columns, 40);
  for (int r = 1; r <= 25; ++r) {
    // Below row 15 the expected text is empty: the first comparison then holds trivially, and the
    // second asks for a row that is blank from end to end.
    const std::string want = r <= 15 ? kInvitation[r - 1] : "";
    const std::string row = dump_row(invitation, r);
    EXPECT_EQ(row.substr(0, want.size()), want) << "invitation row " << r;
    EXPECT_TRUE(blank(row.substr(want.size()))) << "invitation row " << r << ": " << row;
  }
  // Column 2 is the H of "Hai", since the row starts with a blank. The low digit of the attribute
  // is the ink, the high one the background.
  EXPECT_EQ(invitation.text_attr(5, 2), 0x03) << "the invitation is cyan on black";

  const Adapter& free_run = seen.screens[1];
  EXPECT_EQ(free_run.mode, ScreenMode::Graphics);
  // Offset 21 and length 17 are columns 22 to 38, exactly as long as the expected text.
  EXPECT_EQ(dump_row(free_run, 23).substr(21, 17), "Tempo sec. : 2.05") << "the free run ends at 2.05 s";

  const Adapter& explanation = seen.screens[2];
  for (int r = 1; r <= 22; ++r) {
    EXPECT_EQ(dump_row(explanation, r), std::string(kExplanation[r - 1]) + "  " + kDiagram[r - 1])
        << "explanation row " << r;
    for (int c = 1; c <= 40; ++c) {
      const int attr = explanation.text_attr(r, c);
      // Tested first, because labels lie on both sides of column 30 and would otherwise be held to
      // the cyan of the text or the green of the strokes. In the diagram the colour of a blank is
      // not checked.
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
  // Ticks expected before the first pause: the whole march with nothing typed ahead, no tone at
  // all with one key waiting.
  const Case cases[] = {{"", 464}, {"x", 0}};
  for (const Case& c : cases) {
    test::Rig rig({.keys = "<Enter> <Enter> <Enter>", .ahead = c.ahead, .clock = "12:00:00"});
    const Pauses seen = play_introduction(rig);
    EXPECT_DOUBLE_EQ(ticks_of(rig.host.tones(), seen.tones_before_first), c.march_ticks)
        << "march before the introduction, key typed ahead: '" << c.ahead << "'";
    // The key typed ahead is used up by the march's check, not by the introduction's first pause.
    ASSERT_FALSE(seen.screens.empty());
    EXPECT_EQ(dump_row(seen.screens[0], 5).substr(0, 12), " Hai  mai vi") << "ahead: '" << c.ahead << "'";
    // Had the x been left to answer the first pause, one Enter would remain here.
    EXPECT_EQ(rig.host.keys_left(), 0u) << "each of the three pauses waited for its own key";
  }
}

}  // namespace
}  // namespace morbi
