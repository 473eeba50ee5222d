// The podium celebration: the figures in the order of the place, combined with the picture by
// XOR, and the banners as the last phase leaves them.
#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "ranking/podium.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

// A sprite's pixel, read straight from its words (no console involved).
int sprite_pixel(const SpriteImage& image, int x, int y) {
  // Four pixels share a byte, two bits each, with the leftmost in the highest bits. For x = 5 the
  // byte is the second of its row and the shift is 6 - 2 * 1 = 4.
  const std::size_t k = static_cast<std::size_t>(y * image.row_bytes() + x / 4);
  return (image.byte(k) >> (6 - 2 * (x % 4))) & 3;
}

// A plain model of the graphics screen, one colour number from 0 to 3 per pixel, on which the test
// composes the picture it expects without using the console's drawing.
struct Screen {
  std::array<std::array<int, kGraphicsWidth>, kGraphicsHeight> px{};

  // Places the image with its upper left corner at (x0, y0). There is no clipping, so the whole
  // image must fit on the screen.
  void overlay(const SpriteImage& image, int x0, int y0, bool xor_action) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width_px(); ++x) {
        int& p = px[static_cast<std::size_t>(y0 + y)][static_cast<std::size_t>(x0 + x)];
        p = xor_action ? p ^ sprite_pixel(image, x, y) : sprite_pixel(image, x, y);
      }
  }
};

Screen podium_picture(const Console& con) {
  const ScreenImage image = con.read_screen_image("PODIO");
  // A separate adapter serves only to turn the file's bytes into pixels, so the rig's own screen
  // is not disturbed.
  Adapter memory;
  std::copy(image.bytes.begin(), image.bytes.end(), memory.graphics.begin() + image.offset);
  Screen s;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      s.px[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = memory.pixel(x, y);
  return s;
}

// A podium picture of stripes in all four colours, in the folder searched first, so that XOR and
// overwrite give different pixels wherever a figure lies.
void write_striped_podium(const std::filesystem::path& dir) {
  Adapter memory;
  // The colour changes at every pixel along a row and the pattern shifts by one every three rows:
  // row 0 begins 0, 1, 2, 3 and row 3 begins 1, 2, 3, 0.
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) memory.set_pixel(x, y, (x + y / 3) % 4);
  std::ofstream out(dir / "PODIO", std::ios::binary);
  const unsigned char header[7] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40};
  out.write(reinterpret_cast<const char*>(header), 7);
  out.write(reinterpret_cast<const char*>(memory.graphics.data()), kGraphicsBytes);
}

TEST(Podium, SpritesFillTheirBuffersFromTheFiles) {
  Rig rig;
  load_podium_sprites(rig.p.con, rig.p.leaderboard.podium);
  for (const SpriteImage& banner : rig.p.leaderboard.podium.banners) {
    // The size is asserted first because the next check reads the last word, index 79.
    ASSERT_EQ(banner.words.size(), 80u);
    EXPECT_EQ(banner.words[79], 0);
    EXPECT_GT(banner.width_px() * banner.height(), 0) << "an empty banner";
  }
  for (const SpriteImage& figure : rig.p.leaderboard.podium.figures) {
    ASSERT_EQ(figure.words.size(), 425u);
    EXPECT_EQ(figure.words[424], 0);
  }
  EXPECT_NE(rig.p.leaderboard.podium.figures[0].words, rig.p.leaderboard.podium.figures[1].words)
      << "the figures cannot be told apart";
  EXPECT_NE(rig.p.leaderboard.podium.figures[1].words, rig.p.leaderboard.podium.figures[2].words)
      << "the figures cannot be told apart";
}

TEST(Podium, FiguresStandByThePlaceAndTheBannersEndOnTheLastPhase) {
  // Figures are numbered from 1. The left spot gets the figure with the number of the place and
  // the others follow in a circle: place 2 gives 2, 3, 1.
  const struct {
    int place;
    std::array<int, 3> figures;  // left, middle, right
  } cases[] = {{1, {1, 2, 3}}, {2, {2, 3, 1}}, {3, {3, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE("place " + std::to_string(c.place));
    Rig rig;
    // Must come before podium_picture reads PODIO, so that the expected picture starts from the
    // stripes.
    write_striped_podium(rig.dir());
    load_podium_sprites(rig.p.con, rig.p.leaderboard.podium);
    show_podium(rig.p.con, rig.p.leaderboard.podium, c.place);

    Screen expected = podium_picture(rig.con);
    // Upper left corners as x, y for left, middle and right. A smaller y is higher up, so the
    // middle figure stands highest and the right one lowest.
    const int spots[3][2] = {{185, 92}, {221, 84}, {257, 100}};
    for (int i = 0; i < 3; ++i)
      expected.overlay(
          rig.p.leaderboard.podium.figures[static_cast<std::size_t>(c.figures[static_cast<std::size_t>(i)] - 1)],
          spots[i][0], spots[i][1], true);
    // The last phase of the thirteenth cycle: BAN2, BAN4, BAN2.
    expected.overlay(rig.p.leaderboard.podium.banners[1], 23, 27, false);
    expected.overlay(rig.p.leaderboard.podium.banners[3], 47, 19, false);
    expected.overlay(rig.p.leaderboard.podium.banners[1], 71, 35, false);

    // Counts each differing pixel but reports only the first five one by one. The increment sits
    // behind the comparison, so matching pixels do not count.
    int wrong = 0;
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        if (rig.pixel(x, y) != expected.px[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] && wrong++ < 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") shows colour " << rig.pixel(x, y) << ", not "
                        << expected.px[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    EXPECT_EQ(wrong, 0) << "pixels differ from the podium with its figures and last banners";

    const Adapter& screen = rig.con.adapter();
    EXPECT_EQ(screen.mode, ScreenMode::Graphics);
    EXPECT_EQ(screen.background, 3);
    EXPECT_EQ(screen.palette, 0);
    EXPECT_TRUE(rig.con.background_music()) << "the fanfare does not play on in the background";
    EXPECT_FALSE(rig.host.tones().empty()) << "no fanfare";
    EXPECT_EQ(rig.host.input_waits(), 0) << "the celebration waits for a key";
  }
}

TEST(Podium, FiguresStandOnTheirSteps) {
  // Each figure's lowest row has pixels, and the picture has the step right below every spot.
  Rig rig;
  load_podium_sprites(rig.p.con, rig.p.leaderboard.podium);
  // This test writes no striped picture, so the steps are looked for in the PODIO that the rig
  // finds without it.
  const Screen picture = podium_picture(rig.con);
  const int spots[3][2] = {{185, 92}, {221, 84}, {257, 100}};
  for (const SpriteImage& figure : rig.p.leaderboard.podium.figures) {
    // Adds one for each pixel of the figure's lowest row that is not colour 0.
    int feet = 0;
    for (int x = 0; x < figure.width_px(); ++x) feet += sprite_pixel(figure, x, figure.height() - 1) != 0;
    EXPECT_GT(feet, 0) << "a figure floats above its step";
    // Every figure is tried on every spot, because over the three places each of them stands once
    // at the left, in the middle and at the right.
    for (const auto& spot : spots) {
      // The figure's last row is spot[1] + height - 1, so this is the first row beneath it.
      const int below = spot[1] + figure.height();
      for (int x = 0; x < figure.width_px(); ++x) {
        // Colour 0 leaves the picture unchanged under XOR, so such a pixel is no foot and needs no
        // step.
        if (sprite_pixel(figure, x, figure.height() - 1) == 0) continue;
        EXPECT_NE(picture.px[static_cast<std::size_t>(below)][static_cast<std::size_t>(spot[0] + x)], 0)
            << "no step under a foot at (" << spot[0] + x << ", " << below << ")";
      }
    }
  }
}

}  // namespace
}  // namespace morbi::test
