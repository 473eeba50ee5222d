// Turning adapter memory into the picture the player sees.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console/render.h"
#include "console/script/png_file.h"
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

}  // namespace
}  // namespace morbi
