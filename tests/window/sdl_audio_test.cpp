// The sound device sleeps after silence and wakes for the next sound (SDL's dummy driver, a
// clock the test moves).
#include "hosts/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "console/music_string.h"

namespace morbi {
namespace {

TEST(SdlAudio, ClosesTheDeviceAfterSilenceAndOpensItForTheNextSound) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  double clock = 0;
  SdlAudio audio([&clock] { return clock; });
  ASSERT_TRUE(audio.has_device()) << "no dummy sound device";
  EXPECT_TRUE(audio.awake());

  audio.schedule(ToneEvent{0, 440, 1.0 * kTicksPerSecond, true});  // sounds till 1 s
  clock = 1 + SdlAudio::kSleepAfterS - 0.1;
  audio.flush();
  EXPECT_TRUE(audio.awake()) << "the device slept before the silence lasted";
  clock = 1 + SdlAudio::kSleepAfterS + 0.1;
  audio.flush();
  EXPECT_FALSE(audio.awake()) << "the device plays silence on and on";

  audio.schedule(ToneEvent{clock, 880, 0.1 * kTicksPerSecond, true});
  EXPECT_TRUE(audio.awake()) << "a tone finds the device asleep";
  clock += 1;
  audio.flush();
  EXPECT_TRUE(audio.awake());
  clock += SdlAudio::kSleepAfterS;
  audio.flush();
  EXPECT_FALSE(audio.awake());

  audio.wake();  // a key arrived
  EXPECT_TRUE(audio.awake());
  audio.blip();
  clock += 0.5;
  audio.flush();
  EXPECT_TRUE(audio.awake());
  clock += SdlAudio::kSleepAfterS;
  audio.flush();
  EXPECT_FALSE(audio.awake()) << "a key that brought no sound keeps the device awake";
}

}  // namespace
}  // namespace morbi
