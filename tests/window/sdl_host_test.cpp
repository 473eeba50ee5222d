// The window's host as the game's options set it up, on SDL's offscreen driver asked for by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "console/sdl/sdl_host.h"

#include <SDL.h>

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

// F1 steps through the captions and never reaches the program; the window grows by the bar when
// it comes and shrinks when it goes, so the picture keeps its 640×480.
TEST_F(OffscreenHost, F1StepsThroughTheCaptionsAndTheWindowFollowsTheBar) {
  SdlHostChoices choices;
  choices.look = {640, 528, false, Palette::Standard, CaptionChoice::Italian};
  choices.muted = true;
  SdlHost host(FilePlaces{}, choices);
  Adapter screen;
  KeyBuffer keys;
  host.show_caption(Caption{"key-pause", {"Premi un tasto per continuare"}, {"Press any key to continue"}});
  const struct {
    CaptionChoice captions;
    int height;
  } steps[] = {{CaptionChoice::English, 528}, {CaptionChoice::Off, 480}, {CaptionChoice::Italian, 528}};
  for (const auto& step : steps) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = SDLK_F1;
    press.key.keysym.scancode = SDL_SCANCODE_F1;
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    host.collect_keys(keys);
    host.wait(screen, keys, host.now_s() + 0.05, WaitReason::Time);  // a frame shows the new choice
    EXPECT_TRUE(keys.empty()) << "F1 reached the program";
    const WindowLook look = host.look();
    EXPECT_EQ(look.captions, step.captions);
    EXPECT_EQ(look.width, 640);
    EXPECT_EQ(look.height, step.height) << "captions " << caption_choice_name(step.captions);
  }
}

}  // namespace
}  // namespace morbi
