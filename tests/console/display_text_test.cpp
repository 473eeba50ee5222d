// Printing on the text and graphics screens: where text lands, wrapping, scrolling, colours.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/font8x8.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Prints through a rig's console, then reads back whole rows, the cursor and the attributes from
// the adapter. Rows and columns count from 1, and padded fills an expected text up to the 40
// columns a new rig has. A print chooses its row before it writes, and a full row leaves the move
// down waiting for the next print or line end; the wrapping and scrolling tests rest on this. The
// graphics tests also check the pixels of the character cells.
std::string padded(const std::string& text, std::size_t width = 40) {
  // The text must not be longer than the width, since the subtraction is unsigned. It counts
  // bytes, so an accented letter in UTF-8 would count twice.
  return text + std::string(width - text.size(), ' ');
}

struct Cursor {
  int row;
  int col;
};
Cursor cursor(const test::Rig& rig) { return {rig.con.adapter().cursor_row, rig.con.adapter().cursor_col}; }

TEST(TextPrint, AStringThatDoesNotFitTheRestOfTheRowStartsOnTheNext) {
  test::Rig rig;
  // Columns 35 to 40 leave six places for ten letters.
  rig.con.locate(1, 35);
  rig.con.print("abcdefghij");
  EXPECT_EQ(rig.row(1), padded("")) << "nothing may be left at the end of row 1";
  EXPECT_EQ(rig.row(2), padded("abcdefghij"));
  EXPECT_EQ(cursor(rig).row, 2);
  EXPECT_EQ(cursor(rig).col, 11);
}

TEST(TextPrint, AStringLongerThanARowRunsOnCharacterByCharacter) {
  test::Rig rig;
  rig.con.locate(3, 5);
  const std::string text(50, 'x');
  // From column 5 only 36 places are left, so the 50 characters start on row 4: 40 fill it and 10
  // go on to row 5.
  rig.con.print(text);
  EXPECT_EQ(rig.row(3), padded("")) << "a string longer than the rest of the row starts on the next row";
  EXPECT_EQ(rig.row(4), std::string(40, 'x'));
  EXPECT_EQ(rig.row(5), padded(std::string(10, 'x')));
}

TEST(TextPrint, AFullRowWithALineEndMovesDownOnlyOnce) {
  test::Rig rig;
  // The 40 letters fill the row without moving down; the line end then makes that one move, which
  // puts b on row 2.
  rig.con.print(std::string(40, 'a'), LineEnd::Yes);
  rig.con.print("b", LineEnd::Yes);
  EXPECT_EQ(rig.row(1), std::string(40, 'a'));
  EXPECT_EQ(rig.row(2), padded("b")) << "a blank row appeared after a 40-character line";
  EXPECT_EQ(cursor(rig).row, 3);

  // Without a line end the next print still starts on the next row.
  rig.con.locate(10, 1);
  rig.con.print(std::string(40, 'c'));
  rig.con.print("d");
  EXPECT_EQ(rig.row(11), padded("d"));
}

TEST(TextPrint, ALineEndErasesNothing) {
  test::Rig rig;
  rig.con.locate(3, 1);
  rig.con.print("hello world");
  rig.con.locate(3, 1);
  rig.con.print("HE", LineEnd::Yes);
  EXPECT_EQ(rig.row(3), padded("HEllo world"));
  EXPECT_EQ(cursor(rig).row, 4);
  EXPECT_EQ(cursor(rig).col, 1);
}

TEST(TextPrint, ALineEndOnRow25ScrollsTheScreenUp) {
  test::Rig rig;
  rig.con.text_colour(7, 1);
  rig.con.locate(1, 1);
  rig.con.print("top");
  rig.con.locate(2, 1);
  rig.con.print("second");
  rig.con.locate(25, 1);
  rig.con.print(std::string(40, 'z'));
  EXPECT_EQ(rig.row(1), padded("top")) << "filling the last row must not scroll before anything more is printed";
  // An empty string with a line end prints no character but makes the waiting move; below row 25
  // there is no row, so the screen scrolls by one.
  rig.con.print("", LineEnd::Yes);
  EXPECT_EQ(rig.row(1), padded("second"));
  EXPECT_EQ(rig.row(24), std::string(40, 'z'));
  EXPECT_EQ(rig.row(25), padded(""));
  // Background 1 in the high half and foreground 7 in the low half give 0x17.
  EXPECT_EQ(rig.con.adapter().text_attr(25, 1), 0x17) << "the new bottom row is blank in the current colours";
  EXPECT_EQ(cursor(rig).row, 25);
}

TEST(TextPrint, ColoursBecomeTheAttributeOfEachCell) {
  struct Case {
    int foreground;
    int background;
    std::uint8_t attribute;
  };
  // Foreground 20 is 16 + 4, where 16 turns on the blink bit: 0x80 + 2 × 16 + 4 is 0xA4. A
  // background keeps its low three bits, so 9 becomes 1 and 10 on 9 is 0x1A.
  const Case cases[] = {{15, 0, 0x0F}, {14, 1, 0x1E}, {12, 1, 0x1C}, {3, 0, 0x03}, {20, 2, 0xA4}, {10, 9, 0x1A}};
  for (const Case& c : cases) {
    test::Rig rig;
    rig.con.text_colour(c.foreground, c.background, 0);
    rig.con.locate(5, 7);
    rig.con.print("X");
    EXPECT_EQ(rig.con.adapter().text_attr(5, 7), c.attribute) << c.foreground << " on " << c.background;
  }
}

TEST(TextScreen, ModesAndWidthsClearTheScreen) {
  test::Rig rig;
  rig.con.set_width(80);
  rig.con.locate(1, 75);
  rig.con.print("wide");
  EXPECT_EQ(rig.row(1), std::string(74, ' ') + "wide  ");
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.screen_mode(ScreenMode::Text);
  EXPECT_EQ(rig.con.adapter().columns, 40) << "text after graphics has 40 columns";
  EXPECT_EQ(rig.row(1), padded(""));
  EXPECT_THROW(rig.con.set_width(60), ConsoleError);
  // Column 41 is refused because the return from graphics left the screen at 40 columns.
  EXPECT_THROW(rig.con.locate(1, 41), ConsoleError);
}

TEST(GraphicsText, ACharacterPaintsItsWholeCellInColour3On0) {
  test::Rig rig;
  rig.con.screen_mode(ScreenMode::Graphics);
  // Painted in colour 1 first, so that the cell's 0 pixels are seen to be written and its
  // neighbours to be left alone.
  rig.con.filled_box(0, 0, 319, 199, 1);
  rig.con.locate(2, 3);
  rig.con.print(cp437("è"));
  // 0x8A is è in code page 437. A glyph has one byte a row with the leftmost pixel in the top bit,
  // and the cell at row 2, column 3 starts at pixel (16, 8).
  const auto& glyph = kFont8x8[0x8A];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(rig.pixel(16 + x, 8 + y), (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) ? 3 : 0)
          << "pixel " << x << "," << y << " of the cell at row 2, column 3";
  EXPECT_EQ(rig.pixel(15, 8), 1) << "the cell must not paint beyond its 8x8 pixels";
  EXPECT_EQ(rig.pixel(24, 15), 1);
  EXPECT_EQ(rig.row(2), "  è" + std::string(37, ' '));
}

TEST(GraphicsText, ScrollingMovesPixelsAndCharactersUpOneCell) {
  test::Rig rig;
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.locate(25, 1);
  rig.con.print("M", LineEnd::Yes);
  EXPECT_EQ(rig.row(24), padded("M"));
  EXPECT_EQ(rig.row(25), padded(""));
  int lit = 0;
  // Row 24 covers pixel rows 184 to 191, and row 25 those from 192 to 199.
  for (int y = 184; y < 192; ++y)
    for (int x = 0; x < 8; ++x) lit += rig.pixel(x, y) == 3;
  EXPECT_GT(lit, 0) << "the M's pixels must move up with it";
  for (int y = 192; y < 200; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(rig.pixel(x, y), 0);
}

TEST(TextPrint, NumbersAndFieldsPrintInTheScreenForm) {
  test::Rig rig;
  rig.con.locate(6, 18);
  rig.con.print_formatted("TEST #", 3, LineEnd::Yes);
  rig.con.print_number(0.59999996f);
  rig.con.print_number(-1.2f, LineEnd::Yes);
  EXPECT_EQ(rig.row(6), padded(std::string(17, ' ') + "TEST 3"));
  // The blank after .6 is the number's own trailing one, and the minus fills the sign place of the
  // next, so one blank parts them.
  EXPECT_EQ(rig.row(7), padded(" .6 -1.2 "));
}

}  // namespace
}  // namespace morbi
