// Turning adapter memory into the picture the player sees.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "hosts/kit/render.h"
#include "hosts/script/png_file.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

Rgb at(const RgbImage& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST(Render, GraphicsColoursFollowTheBackgroundAndPalette) {
  struct Case {
    int background;
    int palette;
    int shown[4];  // standard colour of graphics colours 0–3
  };
  const Case cases[] = {{4, 0, {4, 2, 4, 6}}, {0, 1, {0, 3, 5, 7}}, {9, 0, {9, 2, 4, 6}}};
  for (const Case& c : cases) {
    test::Rig rig;
    rig.con.screen_mode(ScreenMode::Graphics);
    rig.con.graphics_colour(c.background, c.palette);
    for (int colour = 1; colour <= 3; ++colour) rig.con.line(colour, 0, colour, 0, colour);
    RgbImage image;
    render(rig.con.adapter(), true, image);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 200);
    for (int colour = 0; colour <= 3; ++colour)
      EXPECT_TRUE(at(image, colour, 0) == standard_colour(c.shown[colour]))
          << "colour " << colour << " with background " << c.background << ", palette " << c.palette;
  }
  EXPECT_TRUE(standard_colour(6) == (Rgb{0xAA, 0x55, 0x00})) << "colour 6 is brown, not dark yellow";
}

TEST(Render, TextFramesAreEightPixelsACellWithAnUnderlineCursor) {
  test::Rig rig;
  rig.con.set_width(80);
  rig.con.text_colour(14, 1);
  rig.con.locate(2, 80, true);
  rig.con.print("_");  // the cursor stays on the filled last column
  rig.con.locate(3, 1, true);
  RgbImage image;
  render(rig.con.adapter(), true, image);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 200);
  EXPECT_TRUE(at(image, 639, 15) == standard_colour(14)) << "the underscore of row 2, column 80";
  EXPECT_TRUE(at(image, 639, 8) == standard_colour(1)) << "the blue background of the cell";
  EXPECT_TRUE(at(image, 3, 22) == standard_colour(7)) << "the cursor underlines its cell";
  EXPECT_TRUE(at(image, 3, 21) == standard_colour(0));
  render(rig.con.adapter(), false, image);
  EXPECT_TRUE(at(image, 3, 22) == standard_colour(0)) << "the cursor blinks off";
}

TEST(Render, WritesAPngAndNamesTheFileWhenItCannot) {
  test::Rig rig;
  RgbImage image;
  render(rig.con.adapter(), true, image);
  const std::string path = (rig.dir() / "frame.png").string();
  write_png(image, path.c_str());
  std::ifstream in(path, std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");

  const std::string bad = (rig.dir() / "no-such-folder" / "frame.png").string();
  try {
    write_png(image, bad.c_str());
    ADD_FAILURE() << "writing into a missing folder must fail";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
}

TEST(Render, TheBrightPaletteLiftsTheGraphicsColoursAndOnlyTheBackgroundsItHelps) {
  struct Case {
    int background;
    int palette;
    int shown[4];  // standard colour of graphics colours 0-3 in the bright palette
  };
  // Yellow text stands out less on light red, light cyan or light blue than on red, cyan or
  // blue, and white text less on white than on grey: every one of these keeps its background.
  // A colour that is the background's own (red on red: the game's eraser) stays unseen.
  const Case cases[] = {{4, 0, {4, 10, 4, 14}},  {0, 1, {0, 11, 13, 15}}, {3, 0, {3, 10, 12, 14}},
                        {1, 0, {1, 10, 12, 14}}, {7, 1, {7, 11, 13, 7}},  {6, 0, {6, 10, 12, 6}}};
  for (const Case& c : cases) {
    test::Rig rig;
    rig.con.screen_mode(ScreenMode::Graphics);
    rig.con.graphics_colour(c.background, c.palette);
    for (int colour = 1; colour <= 3; ++colour) rig.con.line(colour, 0, colour, 0, colour);
    const Adapter before = rig.con.adapter();
    RgbImage image;
    render(rig.con.adapter(), true, image, Palette::Bright);
    for (int colour = 0; colour <= 3; ++colour)
      EXPECT_TRUE(at(image, colour, 0) == standard_colour(c.shown[colour]))
          << "colour " << colour << " with background " << c.background << ", palette " << c.palette;
    EXPECT_TRUE(rig.con.adapter().graphics == before.graphics) << "the screen memory stays as it was";
  }
}

TEST(Render, TheBrightPaletteLiftsATextBackgroundOnlyWhereItHelpsItsText) {
  test::Rig rig;
  rig.con.set_width(40);
  // Foreground, background, background shown: red on green and black on cyan gain.
  const int pairs[][3] = {{4, 2, 10}, {3, 0, 0}, {12, 1, 1}, {15, 1, 1}, {0, 3, 11}};
  int row = 1;
  for (const auto& pair : pairs) {
    rig.con.text_colour(pair[0], pair[1]);
    rig.con.locate(row++, 1);
    rig.con.print(" ");
  }
  RgbImage standard, bright;
  render(rig.con.adapter(), true, standard);
  render(rig.con.adapter(), true, bright, Palette::Bright);
  row = 0;
  for (const auto& pair : pairs) {
    EXPECT_TRUE(at(standard, 0, row * 8) == standard_colour(pair[1])) << pair[0] << " on " << pair[1];
    EXPECT_TRUE(at(bright, 0, row * 8) == standard_colour(pair[2])) << pair[0] << " on " << pair[1];
    ++row;
  }
}

TEST(Render, ContrastRatiosAsTheAccessibilityGuidelinesReckonThem) {
  // Figures worked out by hand from the guidelines' formulas.
  const struct {
    int a, b;
    float ratio;
  } cases[] = {{15, 0, 21.0f}, {6, 4, 1.48f},  {2, 4, 2.49f}, {14, 4, 7.27f},
               {10, 4, 5.84f}, {12, 1, 4.23f}, {3, 0, 7.33f}};
  for (const auto& c : cases) {
    EXPECT_NEAR(contrast_ratio(standard_colour(c.a), standard_colour(c.b)), c.ratio, 0.01f) << c.a << " on " << c.b;
    EXPECT_NEAR(contrast_ratio(standard_colour(c.b), standard_colour(c.a)), c.ratio, 0.01f) << "either way round";
  }
}

}  // namespace
}  // namespace morbi
