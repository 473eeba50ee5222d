// The window's caption bar: each line's characters in the font's own glyphs, each glyph row
// twice, in the line's colour on the bar's background, and what becomes of odd lines.
#include "hosts/sdl/caption_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/font8x8.h"

namespace morbi {
namespace {

Rgb pixel(const RgbImage& image, int x, int y) {
  const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
  return Rgb{p[0], p[1], p[2]};
}
bool same(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// How many pixels of the cell (line and column from 0) differ from the glyph of `byte` in `ink`
// on the background, its rows doubled.
int cell_errors(const RgbImage& bar, int line, int column, std::uint8_t byte, const Rgb& ink) {
  int errors = 0;
  for (int y = 0; y < kBarCellHeight; ++y)
    for (int x = 0; x < kBarCellWidth; ++x) {
      const bool set = kFont8x8[byte][static_cast<std::size_t>(y / 2)] & (0x80 >> x);
      const Rgb want = set ? ink : kCaptionBarColours.background;
      if (!same(pixel(bar, column * kBarCellWidth + x, line * kBarCellHeight + y), want)) ++errors;
    }
  return errors;
}

// Every cell of the bar against the CP437 bytes each line should show.
void expect_cells(const RgbImage& bar, const std::vector<std::string>& bytes) {
  ASSERT_EQ(bar.width, 640);
  ASSERT_EQ(bar.height, 48);
  ASSERT_EQ(bar.rgb.size(), 640u * 48u * 3u);
  for (int line = 0; line < 3; ++line) {
    const Rgb& ink = line == 0 ? kCaptionBarColours.instruction : kCaptionBarColours.context;
    const std::string& text = bytes[static_cast<std::size_t>(line)];
    for (int column = 0; column < 80; ++column) {
      const auto byte = static_cast<std::uint8_t>(column < static_cast<int>(text.size()) ? text[column] : ' ');
      EXPECT_EQ(cell_errors(bar, line, column, byte, ink), 0)
          << "line " << line + 1 << ", column " << column + 1 << " should show byte " << int{byte};
    }
  }
}

TEST(CaptionBar, EachLineShowsItsCharactersInItsColour) {
  RgbImage bar;
  compose_caption_bar({"Premi un tasto per continuare", "S1 era a destra (D); più di 0", "Verità: giù"}, bar);
  expect_cells(bar, {"Premi un tasto per continuare", "S1 era a destra (D); pi\x97 di 0", "Verit\x85: gi\x97"});
}

TEST(CaptionBar, OddLinesAreClippedAndMarked) {
  RgbImage bar;
  const std::string long_line(85, 'X');
  // Broken UTF-8 and a character the code page lacks show as "?", a tab as a blank; a fourth
  // line and the characters past the 80th are left out.
  compose_caption_bar({long_line,
                       "a\xff"
                       "b\xe2\x82\xac"
                       "c\td",
                       "", "fourth line"},
                      bar);
  expect_cells(bar, {std::string(80, 'X'), "a?b?c d", ""});
}

TEST(CaptionBar, NoLinesIsTheEmptyBar) {
  RgbImage bar;
  compose_caption_bar({}, bar);
  expect_cells(bar, {"", "", ""});
  RgbImage blanks;
  compose_caption_bar({"   ", ""}, blanks);
  EXPECT_EQ(blanks.rgb, bar.rgb);
}

TEST(CaptionBar, TheTextStandsWellApartFromTheBackground) {
  const float instruction = contrast_ratio(kCaptionBarColours.instruction, kCaptionBarColours.background);
  const float context = contrast_ratio(kCaptionBarColours.context, kCaptionBarColours.background);
  std::printf("caption bar contrast: line 1 %.2f:1, lines 2-3 %.2f:1\n", instruction, context);
  EXPECT_GE(instruction, 7.0f);
  EXPECT_GE(context, 7.0f);
  EXPECT_GT(instruction, context) << "line 1 is the brighter";
}

}  // namespace
}  // namespace morbi
