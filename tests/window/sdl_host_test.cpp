// The window's host as the game's options set it up, on SDL's offscreen driver asked for by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "console/sdl/sdl_host.h"

namespace morbi {
namespace {

class OffscreenHost : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(OffscreenHost, TheChoicesAreTheWindowsAndTheClocks) {
  SdlHostChoices choices;
  choices.look = {640, 480, false, Palette::Bright};
  choices.muted = true;
  choices.clock = "10:20:30";
  SdlHost host(FilePlaces{}, choices);
  EXPECT_EQ(host.time_of_day(), "10:20:30");
  const WindowLook look = host.look();
  EXPECT_EQ(look.width, 640);
  EXPECT_EQ(look.height, 480);
  EXPECT_FALSE(look.fullscreen);
  EXPECT_EQ(look.palette, Palette::Bright);
}

TEST_F(OffscreenHost, WithoutAClockTheWallClockIsRead) {
  SdlHostChoices choices;
  choices.muted = true;
  SdlHost host(FilePlaces{}, choices);
  EXPECT_TRUE(std::regex_match(host.time_of_day(), std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]")))
      << host.time_of_day();
  EXPECT_EQ(host.look().palette, Palette::Standard);
}

}  // namespace
}  // namespace morbi
