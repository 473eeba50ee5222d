// Tones and music on the sound clock: the foreground mode waits, the background mode queues.
#include <gtest/gtest.h>

#include "tests/support/rig.h"

namespace morbi {
namespace {

// Music, tones and beeps are played through a console on a scripted clock, and the tests compare
// that clock with the start times the host recorded. In foreground mode a sound moves the clock to
// its end before the call returns. In background mode the call returns at once and the sound
// starts where the queue ends. The mode belongs to the console and lasts from one call to the
// next.
TEST(ConsoleSound, ForegroundMusicWaitsUntilPlayed) {
  test::Rig rig;
  rig.con.music("MF T120 L4 ML C D");
  EXPECT_DOUBLE_EQ(rig.con.now_s(), 1.0) << "two quarter notes at T120 must take a second";
  const auto& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_DOUBLE_EQ(tones[0].start_s, 0.0);
  EXPECT_DOUBLE_EQ(tones[1].start_s, 0.5);
  EXPECT_TRUE(tones[0].foreground);
  EXPECT_FALSE(rig.con.background_music());
}

TEST(ConsoleSound, BackgroundMusicQueuesBackToBackWithoutWaiting) {
  test::Rig rig;
  rig.con.music("MB T120 L4 ML C D");
  EXPECT_DOUBLE_EQ(rig.con.now_s(), 0.0) << "queued music must return at once";
  EXPECT_TRUE(rig.con.background_music());
  rig.con.tone(440, 18.2f);  // the mode lasts: this tone is queued behind the music
  rig.con.pause(0.25);
  rig.con.tone(880, 9.1f);
  // C and D fill the first second and the 440 Hz tone the next, as 18.2 ticks are one second. The
  // last tone therefore starts at 2.0, although the pause has moved the clock only to 0.25.
  const auto& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 4u);
  EXPECT_DOUBLE_EQ(tones[1].start_s, 0.5);
  EXPECT_DOUBLE_EQ(tones[2].start_s, 1.0);
  EXPECT_NEAR(tones[3].start_s, 2.0, 1e-6) << "a tone must start when the previous one ends";
  EXPECT_FALSE(tones[3].foreground);
  EXPECT_DOUBLE_EQ(rig.con.now_s(), 0.25);
}

TEST(ConsoleSound, ForegroundToneTakesItsTicksEvenWhenSilent) {
  test::Rig rig;
  rig.con.tone(32767, 18.2f);
  rig.con.tone(440.6f, 1.5f);
  EXPECT_NEAR(rig.con.now_s(), 1.0 + 1.5 / 18.2, 1e-6);
  const auto& tones = rig.host.tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].frequency_hz, 32767);
  EXPECT_EQ(tones[1].frequency_hz, 441) << "frequencies are whole hertz, rounded";
  EXPECT_NEAR(tones[1].duration_ticks, 1.5, 1e-6);
}

TEST(ConsoleSound, BadMusicStringPlaysNothing) {
  test::Rig rig;
  // The notes before the Q are valid, so this shows that the whole string is parsed before
  // anything is played or the mode is changed.
  EXPECT_THROW(rig.con.music("MB C D E Q"), ConsoleError);
  EXPECT_TRUE(rig.host.tones().empty());
  EXPECT_FALSE(rig.con.background_music()) << "a refused string must not change the mode";
}

TEST(ConsoleSound, BeepIsShortAndFollowsTheMode) {
  test::Rig rig;
  rig.con.beep();
  const double beep_s = rig.con.now_s();
  EXPECT_GT(beep_s, 0.0);
  EXPECT_LE(beep_s, 0.25);
  // A string with only a mode command plays nothing, so the two recorded tones are the two beeps,
  // and the second leaves the clock where the first put it.
  rig.con.music("MB");
  rig.con.beep();
  EXPECT_DOUBLE_EQ(rig.con.now_s(), beep_s);
  EXPECT_EQ(rig.host.tones().size(), 2u);
}

}  // namespace
}  // namespace morbi
