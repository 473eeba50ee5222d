// The window's host as the game's options set it up, on SDL's offscreen driver asked for by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>

#include "console/caption.h"
#include "hosts/sdl/sdl_host.h"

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
  SdlHost host(platform::FilePlaces{}, choices);
  EXPECT_EQ(host.time_of_day(), "10:20:30");
  const Look look = host.look();
  EXPECT_EQ(look.width, 640);
  EXPECT_EQ(look.height, 480);
  EXPECT_FALSE(look.fullscreen);
  EXPECT_EQ(look.palette, Palette::Bright);
}

TEST_F(OffscreenHost, WithoutAClockTheWallClockIsRead) {
  SdlHostChoices choices;
  choices.muted = true;
  SdlHost host(platform::FilePlaces{}, choices);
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
  SdlHost host(platform::FilePlaces{}, choices);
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
    const Look look = host.look();
    EXPECT_EQ(look.captions, step.captions);
    EXPECT_EQ(look.width, 640);
    EXPECT_EQ(look.height, step.height) << "captions " << caption_choice_name(step.captions);
  }
}

SDL_Event key_press(SDL_Keycode key, SDL_Scancode scancode) {
  SDL_Event press{};
  press.type = SDL_KEYDOWN;
  press.key.keysym.sym = key;
  press.key.keysym.scancode = scancode;
  return press;
}

// F10 turns the sound off and on again; it never reaches the program, and the host says it for
// the settings to remember.
TEST_F(OffscreenHost, F10TurnsTheSoundOffAndOnAndNeverReachesTheProgram) {
  SdlHostChoices choices;
  choices.look.silenced = true;  // as a remembered "sound = off" opens it
  SdlHost host(platform::FilePlaces{}, choices);
  KeyBuffer keys;
  EXPECT_TRUE(host.look().silenced);
  for (const bool silenced : {false, true, false}) {
    SDL_Event press = key_press(SDLK_F10, SDL_SCANCODE_F10);
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    host.collect_keys(keys);
    EXPECT_TRUE(keys.empty()) << "F10 reached the program";
    EXPECT_EQ(host.look().silenced, silenced);
  }
}

// Enter typed while a moment passes: kept for the next pause by default, dropped under "drop";
// at a pause (and before the program said any moment) it is the pause's key either way. The
// captions shown, or none at all, change nothing.
TEST_F(OffscreenHost, KeysTypedWhileAMomentPassesAreKeptOrDroppedAsChosen) {
  const Caption run{"hidden-run test=1", {"Guarda il carrello"}, {"Watch the cart"}};
  const Caption pause{"key-pause screen=explanation", {"Premi un tasto"}, {"Press any key"}};
  const struct {
    TypeAhead choice;
    CaptionChoice captions;
    const Caption* caption;  // none: the program has shown none yet
    std::optional<TypedKeys> said;
    std::size_t kept;
  } cases[] = {{TypeAhead::Keep, CaptionChoice::Italian, &run, TypedKeys::Ahead, 1},
               {TypeAhead::Drop, CaptionChoice::Italian, &run, TypedKeys::Ahead, 0},
               {TypeAhead::Drop, CaptionChoice::Off, &run, TypedKeys::Ahead, 0},
               {TypeAhead::Drop, CaptionChoice::Off, nullptr, TypedKeys::Ahead, 0},
               {TypeAhead::Drop, CaptionChoice::English, &pause, TypedKeys::ForNow, 1},
               {TypeAhead::Drop, CaptionChoice::Off, &pause, TypedKeys::ForNow, 1},
               {TypeAhead::Drop, CaptionChoice::Off, nullptr, std::nullopt, 1},
               {TypeAhead::Keep, CaptionChoice::Italian, &pause, TypedKeys::ForNow, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(type_ahead_name(c.choice)) + " with captions " +
                 std::string(caption_choice_name(c.captions)) + " at " + (c.caption ? c.caption->kind : "no caption"));
    SdlHostChoices choices;
    choices.look.captions = c.captions;
    choices.muted = true;
    choices.type_ahead = c.choice;
    SdlHost host(platform::FilePlaces{}, choices);
    if (c.caption) host.show_caption(*c.caption);
    if (c.said) host.typed_keys(*c.said);
    KeyBuffer keys;
    SDL_Event press = key_press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    host.collect_keys(keys);
    EXPECT_EQ(keys.size(), c.kept);
  }
}

// A host key held down switches once: the keyboard's repeats of F12, F1 and F10 change nothing
// more, and reach the program no more than the first press.
TEST_F(OffscreenHost, AHeldHostKeySwitchesOnce) {
  SdlHostChoices choices;
  choices.look = {640, 480, false, Palette::Standard, CaptionChoice::Off};
  choices.muted = true;
  SdlHost host(platform::FilePlaces{}, choices);
  KeyBuffer keys;
  // So many repeats that each, switching, would leave another choice than one press does.
  const struct {
    SDL_Keycode key;
    SDL_Scancode scancode;
    int repeats;
  } held[] = {{SDLK_F12, SDL_SCANCODE_F12, 3}, {SDLK_F1, SDL_SCANCODE_F1, 2}, {SDLK_F10, SDL_SCANCODE_F10, 1}};
  for (const auto& h : held) {
    SDL_Event press = key_press(h.key, h.scancode);
    ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
    press.key.repeat = 1;
    for (int i = 0; i < h.repeats; ++i) ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
  }
  host.collect_keys(keys);
  EXPECT_TRUE(keys.empty()) << "a host key reached the program";
  const Look look = host.look();
  EXPECT_EQ(look.palette, Palette::Bright);
  EXPECT_EQ(look.captions, CaptionChoice::Italian);
  EXPECT_TRUE(look.silenced);
}

}  // namespace
}  // namespace morbi
