// The lesson's pages: texts at their rows, marks drawn over the text, one key a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/script/script_host.h"
#include "lesson/lesson.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// What each page shows when its key is awaited: its text rows and its graphics.
struct PageShot {
  std::vector<std::string> rows;  // rows 1–25
  Adapter screen;
};

std::vector<PageShot> show_pages(test::Rig& rig) {
  std::vector<PageShot> shots;
  rig.host.on_input_wait = [&](const Adapter& screen, int) {
    PageShot shot;
    for (int r = 1; r <= 25; ++r) shot.rows.push_back(rig.row(r));
    shot.screen = screen;
    shots.push_back(shot);
  };
  show_lesson_pages(rig.p.con);
  return shots;
}

std::string padded(const std::string& text, int column = 1) {
  std::string row = std::string(static_cast<std::size_t>(column - 1), ' ') + text;
  row.resize(40, ' ');
  return row;
}

TEST(LessonPages, ShowsEachPageWithItsHeadingAndTextRowsUntilAKey) {
  test::Rig rig({.keys = "a a a a a a a", .ahead = ""});
  const auto shots = show_pages(rig);
  ASSERT_EQ(shots.size(), 7u) << "one key pause a page";
  const struct {
    int page, row, column;
    std::string text;
  } cases[] = {
      {1, 1, 16, "RIASSUNTO"},
      {1, 7, 1, " La posizione x1 del carrello e'ovvia-"},
      {1, 17, 1, " bile.                                "},
      {2, 1, 16, "NOTAZIONE"},
      {2, 6, 1, " notazione:"},
      {2, 7, 1, ""},
      {2, 8, 1, " t  = tempo                  [sec]"},
      {2, 20, 1, "      gravita'               [m/sec ]"},
      {3, 1, 15, "IL  SISTEMA"},
      {3, 8, 1, ""},
      {3, 9, 1, "               dx/dt=f(x)             "},
      {3, 18, 1, " torno all'equilibrio x=0."},
      {4, 1, 13, "LINEARIZZAZIONE"},
      {4, 15, 1, "      0   0   -4g 0   g   0           "},
      {4, 21, 1, " c =  1   0   0   0   0   0           "},
      {5, 1, 13, " OSSERVABILITA' "},
      {5, 13, 1, "       0   0   19.6  0    -768   0    "},
      {5, 21, 1, " Poiche'det[O]=14173478 #0  il sistema"},
      {5, 22, 1, " e'completamente osservabile."},
      {6, 1, 10, "STIMATORE  ASINTOTICO"},
      {6, 12, 1, "              e = (x-x)               "},
      {6, 18, 1, "           de/dt = (A+lc )e           "},
      {7, 1, 16, "SOLUZIONE"},
      {7, 10, 1, "   -4.8, -4.9, -5, -5.1, -5.2, -5.3,  "},
      {7, 15, 1, "   -30.3, -323.65, -40.42576531,      "},
      {7, 16, 1, " 503.2951326, 69.3911645, -121.6949591"},
      {7, 21, 1, " ziali diverse scelte a caso.         "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shots[static_cast<std::size_t>(c.page - 1)].rows[static_cast<std::size_t>(c.row - 1)],
              padded(c.text, c.column))
        << "page " << c.page << ", row " << c.row;
  // Each page starts on a cleared screen.
  EXPECT_EQ(shots[2].rows[19], padded("")) << "page 3 shows page 2's row 20";
  EXPECT_EQ(shots[1].rows[6], padded("")) << "page 2 shows page 1's row 7";
}

// The texts leave blank cells where the marks go; a mark drawn before its text would be wiped
// by the blank. Colour 3 is brown on the pages' palette.
TEST(LessonPages, DrawsTheMarksInColourThreeOverTheText) {
  test::Rig rig({.keys = "a a a a a a a", .ahead = ""});
  const auto shots = show_pages(rig);
  ASSERT_EQ(shots.size(), 7u);
  const struct {
    int page, x, y;
    const char* what;
  } lit[] = {
      {2, 281, 150, "the exponent 2 of m/sec"},
      {2, 284, 154, "the exponent 2's foot"},
      {4, 38, 62, "the top of A's left bracket"},
      {4, 38, 154, "the bottom of A's left bracket"},
      {4, 41, 154, "the foot of A's left bracket"},
      {4, 223, 100, "A's right bracket"},
      {4, 18, 163, "the transposition mark of the c row"},
      {5, 302, 100, "O's right bracket"},
      {5, 90, 29, "a transposition mark on row 5"},
      {6, 153, 88, "the hat's bar"},
      {6, 157, 88, "the hat's bar"},
      {6, 155, 87, "the hat's tick"},
  };
  for (const auto& m : lit)
    EXPECT_EQ(shots[static_cast<std::size_t>(m.page - 1)].screen.pixel(m.x, m.y), 3)
        << "page " << m.page << " lacks " << m.what;
  // The marks are small: the hat has nothing below its bar and the bracket nothing beyond it.
  EXPECT_EQ(shots[5].screen.pixel(155, 89), 0);
  EXPECT_EQ(shots[3].screen.pixel(37, 100), 0);
  EXPECT_EQ(shots[3].screen.pixel(38, 155), 0);
  EXPECT_EQ(shots[0].screen.pixel(38, 62), 0) << "page 1 has no marks";
}

}  // namespace
}  // namespace morbi
