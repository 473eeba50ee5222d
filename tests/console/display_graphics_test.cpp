// Drawing on the graphics screen: lines, fills, circles, turtle strings, sprites and loaded
// screen images, checked pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/rig.h"

namespace morbi {
namespace {

// Draws through the console on a graphics screen and reads the result back as colours 0 to 3. The
// constructor switches the rig to graphics, so a test can draw at once, then compare single
// pixels, a small picture or the count of one colour over the whole screen. The console keeps a
// last point between calls: turtle and line_to carry on from where the call before them ended, so
// the order of drawing calls matters.
struct GraphicsRig : test::Rig {
  GraphicsRig() { con.screen_mode(ScreenMode::Graphics); }

  /// The pixels of a rectangle as rows of digits, for pictures small enough to read.
  std::vector<std::string> picture(int x0, int y0, int width, int height) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + height; ++y) {
      std::string row;
      // Colours run from 0 to 3, so each pixel becomes one digit, and character i of a row is the
      // pixel at x0 + i.
      for (int x = x0; x < x0 + width; ++x) row += static_cast<char>('0' + pixel(x, y));
      rows.push_back(row);
    }
    return rows;
  }
  int count(int colour) const {
    int n = 0;
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x) n += pixel(x, y) == colour;
    return n;
  }
};

using Picture = std::vector<std::string>;

TEST(Turtle, PageMarksDrawTheirSmallFigures) {
  struct Case {
    const char* commands;
    Picture drawn;  // from one pixel left of and above the start, 6 × 7
  };
  // The start pixel is column 1, row 1 of the picture. In "R2 L1 D3", R2 lights columns 1 to 3 of
  // row 1, L1 steps back to column 2 and D3 runs down to row 4, which makes a T.
  const Case cases[] = {
      {"R2 L1 D3", {"000000", "033300", "003000", "003000", "003000", "000000", "000000"}},
      {"R4 L2 U1", {"000300", "033333", "000000", "000000", "000000", "000000", "000000"}},
      {"C3 D1 U1 R3 D1 G3 R3", {"000000", "033330", "030030", "000300", "003000", "033330", "000000"}},
  };
  for (const Case& c : cases) {
    // A fresh screen for each case, since all the figures start at the same pixel and would
    // overlap.
    GraphicsRig rig;
    // A page mark: the start pixel by a line of length zero, then the turtle string.
    rig.con.line(11, 21, 11, 21);
    rig.con.turtle(c.commands);
    EXPECT_EQ(rig.picture(10, 20, 6, 7), c.drawn) << "turtle string \"" << c.commands << "\"";
  }
}

TEST(Turtle, PrefixesDiagonalsAndAbsoluteMoves) {
  GraphicsRig rig;
  // Colour 0 on an empty screen shows nothing; the call is here to make (10, 10) the turtle's
  // starting point.
  rig.con.line(10, 10, 10, 10, 0);
  // BR2 moves unseen to (12, 10); NE2 draws to (14, 8) and comes back; F1 draws to (13, 11). M
  // 20,10 draws there in colour 1, then M+0,-3 goes up to (20, 7) in colour 2, and H without a
  // number goes one step, to (19, 6).
  rig.con.turtle("C1 BR2 NE2 F1; M 20,10 C2 M+0,-3 H");
  EXPECT_EQ(rig.pixel(11, 10), 0) << "B moves without drawing";
  EXPECT_EQ(rig.pixel(12, 10), 1);
  EXPECT_EQ(rig.pixel(14, 8), 1) << "E draws up and right";
  EXPECT_EQ(rig.pixel(13, 11), 1) << "N brings the pen back before F";
  EXPECT_EQ(rig.pixel(17, 10), 1) << "M x,y draws to an absolute point";
  EXPECT_EQ(rig.pixel(20, 8), 2) << "M +dx,-dy moves relative to the current point";
  EXPECT_EQ(rig.pixel(19, 6), 2) << "H draws up and left";
}

TEST(Turtle, ABadCommandNamesTheStringAndPosition) {
  GraphicsRig rig;
  struct Case {
    const char* commands;
    const char* message;
  };
  // Positions count from 1 and point at the command's letter, not its argument: the X of "R2 X3"
  // is at 4, while the bad 9 of "C9 R1" is reported at the C, position 1.
  const Case cases[] = {
      {"R2 X3", "turtle string \"R2 X3\": unknown command 'X' at position 4"},
      {"C9 R1", "turtle string \"C9 R1\": colour 9 is not one of 0-3 at position 1"},
      {"M 10", "turtle string \"M 10\": missing ',' in 'M' at position 1"},
      {"R2 B", "turtle string \"R2 B\": a 'B' or 'N' with no move after it at position 4"},
  };
  for (const Case& c : cases) {
    try {
      rig.con.turtle(c.commands);
      ADD_FAILURE() << "no error for \"" << c.commands << "\"";
    } catch (const ConsoleError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A bad string is refused whole: the moves before the bad command are not drawn either.
    EXPECT_EQ(rig.count(3), 0) << "\"" << c.commands << "\" drew before it was refused";
  }
}

TEST(Lines, EndPointsAreIncludedAndOffScreenPixelsAreClipped) {
  GraphicsRig rig;
  rig.con.line(-10, 5, 330, 5, 2);
  EXPECT_EQ(rig.count(2), 320) << "a line across the screen must light every column once";
  rig.con.line(5, -50, 5, -1, 1);
  EXPECT_EQ(rig.count(1), 0) << "a line wholly above the screen draws nothing";
  rig.con.line(0, 0, 3, 1, 1);
  rig.con.line_to(3, 3, 3);
  // The first line lights (0,0), (1,0), (2,1) and (3,1). line_to starts from its end point, so
  // (3,1) is painted over in 3 and the second row reads 0013.
  EXPECT_EQ(rig.picture(0, 0, 4, 4), (Picture{"1100", "0013", "0003", "0003"}));
}

TEST(Fill, FloodsUpToTheBorderAndNoFurther) {
  GraphicsRig rig;
  rig.con.box(10, 10, 20, 16, 1);
  rig.con.line(12, 12, 14, 12, 2);  // a stroke of another colour inside is painted over
  // Only border colour 1 stops the fill, so it crosses the stroke of colour 2. The inside runs
  // over columns 11 to 19 and rows 11 to 15, hence 9 × 5.
  rig.con.fill(15, 13, 3, 1);
  EXPECT_EQ(rig.count(3), 9 * 5) << "exactly the inside of the box must be painted";
  EXPECT_EQ(rig.pixel(10, 10), 1);
  EXPECT_EQ(rig.pixel(21, 13), 0) << "the fill leaked out of the box";

  rig.con.fill(10, 13, 2, 1);
  // The seed (10, 13) is on the box's left side. A count of 0 also shows that the first fill
  // covered the whole stroke of colour 2.
  EXPECT_EQ(rig.count(2), 0) << "a fill seeded on the border colour does nothing";
}

TEST(Circle, SmallSpheresAreRoundAndFillable) {
  GraphicsRig rig;
  rig.con.circle(30, 30, 2, 3);
  // The ring's pixels (29, 28) and (28, 29) touch only at a corner, so the fill must spread
  // sideways and up or down; a diagonal step would leak out through (28, 28).
  rig.con.fill(30, 30, 1, 3);
  EXPECT_EQ(rig.picture(27, 27, 7, 7),
            (Picture{"0000000", "0033300", "0311130", "0311130", "0311130", "0033300", "0000000"}));
  rig.con.line_to(30, 30, 2);
  EXPECT_EQ(rig.pixel(30, 30), 2) << "a circle makes its centre the last point";

  rig.con.circle(100, 100, 12, 2);
  EXPECT_EQ(rig.pixel(112, 100), 2);
  EXPECT_EQ(rig.pixel(100, 90), 2) << "a circle of radius 12 is 10 pixels high (the screen's pixels are tall)";
}

TEST(Sprites, XorTwiceRestoresAndOverwriteReplaces) {
  GraphicsRig rig;
  rig.con.line(0, 0, 5, 5, 3);
  rig.con.filled_box(1, 3, 4, 4, 2);
  const SpriteImage sprite = rig.con.capture(0, 0, 5, 5);
  // The first word is the width in bits, 6 pixels of 2 bits each; the second is the height in
  // rows.
  EXPECT_EQ(sprite.words[0], 12);
  EXPECT_EQ(sprite.words[1], 6);
  EXPECT_EQ(sprite.words.size(), 2u + 6u);  // rows of 2 bytes, 6 rows

  rig.con.filled_box(50, 50, 60, 60, 1);
  // The window reaches past the 6 × 6 sprite on all four sides, so pixels written just outside it
  // would show as well.
  const Picture background = rig.picture(48, 48, 10, 10);
  // A sprite pixel of 3 over the box's 1 gives 2, and 3 over that 2 gives 1 again.
  rig.con.place(50, 50, sprite, Placement::Xor);
  EXPECT_NE(rig.picture(48, 48, 10, 10), background);
  rig.con.place(50, 50, sprite, Placement::Xor);
  EXPECT_EQ(rig.picture(48, 48, 10, 10), background) << "placing twice with XOR must restore the screen";

  rig.con.place(50, 50, sprite, Placement::Overwrite);
  EXPECT_EQ(rig.picture(50, 50, 6, 6), rig.picture(0, 0, 6, 6)) << "overwrite copies every pixel, 0 included";
}

TEST(Sprites, PlacingOffTheEdgesIsClipped) {
  GraphicsRig rig;
  rig.con.filled_box(0, 0, 3, 3, 3);
  const SpriteImage sprite = rig.con.capture(0, 0, 3, 3);
  rig.con.place(318, 198, sprite, Placement::Overwrite);
  rig.con.place(-2, 100, sprite, Placement::Overwrite);
  EXPECT_EQ(rig.picture(318, 198, 2, 2), (Picture{"33", "33"}));
  EXPECT_EQ(rig.picture(0, 100, 3, 4), (Picture{"330", "330", "330", "330"}));
  // 16 pixels of the source box, 2 × 2 in the corner and 2 × 4 at the left edge; a pixel wrapped
  // to the other side would raise the sum.
  EXPECT_EQ(rig.count(3), 16 + 4 + 8);

  SpriteImage short_sprite{{8, 3, 0}};  // 3 rows of 1 byte need 2 words of pixels
  EXPECT_THROW(rig.con.place(0, 0, short_sprite, Placement::Xor), ConsoleError);
  // Column 320 is one past the last. Placing clips at the edges, but capturing refuses.
  EXPECT_THROW((void)rig.con.capture(310, 190, 320, 199), ConsoleError);
}

TEST(ScreenImages, LoadAtTheGivenOffsetOrTheHeaders) {
  GraphicsRig rig;
  ScreenImage image;
  image.offset = 80;  // pixel row 2
  // Two bits a pixel, the leftmost in the top bits: 0xFF is 3333 and 0x40 is 1000. Even rows of 80
  // bytes come first in memory and odd rows start at 8192, so offset 80 is row 2.
  image.bytes = {0xFF, 0x40};
  rig.con.load_screen(image);
  EXPECT_EQ(rig.picture(0, 2, 6, 1), (Picture{"333310"}));
  rig.con.load_screen(image, 8192);  // pixel row 1
  EXPECT_EQ(rig.picture(0, 1, 6, 1), (Picture{"333310"}));
  // Two bytes from 16383 would end one byte past the 16384 of the graphics memory.
  EXPECT_THROW(rig.con.load_screen(image, 16383), ConsoleError);

  rig.con.screen_mode(ScreenMode::Text);
  rig.con.set_width(80);
  image.bytes = {'H', 0x1C, 'i', 0x1C};
  rig.con.load_screen(image, 0);
  EXPECT_EQ(rig.row(1).substr(0, 3), "Hi ");
  EXPECT_EQ(rig.con.adapter().text_attr(1, 2), 0x1C);
  // 80 columns × 25 rows × 2 bytes are 4000, so this image is one byte too long.
  image.bytes.assign(4001, 0);
  EXPECT_THROW(rig.con.load_screen(image, 0), ConsoleError);
}

}  // namespace
}  // namespace morbi
