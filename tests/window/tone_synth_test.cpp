// The window's voice: what the player hears for the tone schedule.
#include "hosts/sdl/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "console/music_string.h"

namespace morbi {
namespace {

constexpr int kRate = 48000;

double ticks_for(double seconds) { return seconds * kTicksPerSecond; }

// Renders `seconds` of sound in device-sized buffers, the device keeping pace with the clock.
std::vector<float> play(ToneSynth& synth, double seconds, std::size_t buffer = 512) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t at = 0; at < out.size(); at += buffer) {
    const std::size_t n = std::min(buffer, out.size() - at);
    synth.render(out.data() + at, n, static_cast<double>(synth.position()) / kRate);
  }
  return out;
}

double peak(const std::vector<float>& s, double from_s, double to_s) {
  double p = 0;
  for (auto i = static_cast<std::size_t>(from_s * kRate); i < static_cast<std::size_t>(to_s * kRate) && i < s.size();
       ++i)
    p = std::max(p, static_cast<double>(std::fabs(s[i])));
  return p;
}

std::size_t first_sound(const std::vector<float>& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return i;
  return s.size();
}

std::size_t last_sound(const std::vector<float>& s) {
  for (std::size_t i = s.size(); i-- > 0;)
    if (s[i] != 0) return i;
  return s.size();
}

// Rising zero crossings per second, away from the ramps.
double pitch(const std::vector<float>& s, double from_s, double to_s) {
  int rises = 0;
  const auto a = static_cast<std::size_t>(from_s * kRate);
  const auto b = static_cast<std::size_t>(to_s * kRate);
  for (std::size_t i = a + 1; i < b; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++rises;
  return rises / (to_s - from_s);
}

TEST(ToneSynth, IsSilentWithNothingScheduled) {
  ToneSynth synth(kRate, 0);
  const auto s = play(synth, 0.5);
  EXPECT_EQ(first_sound(s), s.size()) << "the speaker hums when the program plays nothing";
}

TEST(ToneSynth, SoundsTheToneAtItsTimeAndPitchAtModerateVolume) {
  ToneSynth synth(kRate, 0);
  synth.schedule(ToneEvent{0.25, 440, ticks_for(0.5), true});
  const auto s = play(synth, 1.0);
  EXPECT_NEAR(static_cast<double>(first_sound(s)) / kRate, 0.25, 0.0005) << "the tone starts off its time";
  // It ends at 0.75 s and fades out within the ramp.
  EXPECT_NEAR(static_cast<double>(last_sound(s)) / kRate, 0.75 + ToneSynth::kRampSeconds, 0.001);
  EXPECT_NEAR(pitch(s, 0.3, 0.7), 440, 5) << "the tone is out of tune";
  const double level = peak(s, 0.3, 0.7);
  EXPECT_GT(level, 0.2) << "the tone is too quiet";
  EXPECT_LT(level, 0.3) << "the tone is louder than about -12 dBFS";
}

TEST(ToneSynth, FadesInAndOutSoStartsAndStopsDoNotClick) {
  ToneSynth synth(kRate, 0);
  synth.schedule(ToneEvent{0.1, 523, ticks_for(0.2), true});
  const auto s = play(synth, 0.5);
  const double full = peak(s, 0.15, 0.25);
  // The first millisecond rises from silence and the last one before silence falls to it.
  EXPECT_LT(peak(s, 0.1, 0.101), 0.5 * full) << "the tone clicks as it starts";
  EXPECT_LT(peak(s, 0.302, 0.303), 0.5 * full) << "the tone clicks as it stops";
  EXPECT_EQ(peak(s, 0.306, 0.5), 0) << "the tone rings on after its end";
}

TEST(ToneSynth, TheSilentFrequencyAndInaudibleOnesPlayNothing) {
  for (double hz : {32767.0, 25000.0}) {
    ToneSynth synth(kRate, 0);
    synth.schedule(ToneEvent{0.0, hz, ticks_for(0.2), true});
    const auto s = play(synth, 0.3);
    EXPECT_EQ(first_sound(s), s.size()) << hz << " Hz is heard";
  }
}

TEST(ToneSynth, ARestBetweenNotesIsSilentAndTheNextNoteKeepsItsTime) {
  ToneSynth synth(kRate, 0);
  synth.schedule(ToneEvent{0.0, 392, ticks_for(0.1), true});
  synth.schedule(ToneEvent{0.1, 32767, ticks_for(0.05), true});
  synth.schedule(ToneEvent{0.15, 392, ticks_for(0.1), true});
  const auto s = play(synth, 0.3);
  EXPECT_EQ(peak(s, 0.105, 0.15), 0) << "the rest between two notes is not silent";
  EXPECT_GT(peak(s, 0.152, 0.2), 0.2) << "the note after the rest does not sound";
}

TEST(ToneSynth, ALateToneStartsAtOnceAndKeepsItsEnd) {
  ToneSynth synth(kRate, 0);
  auto s = play(synth, 0.2);  // the device is already at 0.2 s
  synth.schedule(ToneEvent{0.1, 440, ticks_for(0.2), true});
  synth.schedule(ToneEvent{0.0, 880, ticks_for(0.05), true});  // wholly past: dropped
  std::vector<float> rest(static_cast<std::size_t>(0.3 * kRate));
  synth.render(rest.data(), rest.size(), 0.2);
  EXPECT_NE(rest[100], 0) << "a tone scheduled a little late waits instead of starting at once";
  EXPECT_NEAR(static_cast<double>(last_sound(rest)) / kRate, 0.1 + ToneSynth::kRampSeconds, 0.001)
      << "a late tone does not end at its own end";
}

TEST(ToneSynth, ScheduleFollowsTheClockWhenTheDeviceRunsFast) {
  // A device that asked for sound ahead of the clock while idle is brought back to the clock,
  // so a tone at 1 s still starts at 1 s.
  ToneSynth synth(kRate, 0);
  std::vector<float> buffer(512);
  for (int i = 0; i < 200; ++i) synth.render(buffer.data(), buffer.size(), 0.5);  // ~2.1 s of samples
  EXPECT_NEAR(static_cast<double>(synth.position()) / kRate, 0.5, 0.03);
}

TEST(ToneSynth, KeepsEveryToneWhenTheProgramQueuesMoreThanTheRingHolds) {
  ToneSynth synth(kRate, 0);
  const std::size_t count = ToneRing::kCapacity + 100;
  for (std::size_t i = 0; i < count; ++i)
    synth.schedule(ToneEvent{static_cast<double>(i) * 0.001, 1000, ticks_for(0.001), false});
  std::vector<float> buffer(512);
  // Play well past the last tone, flushing as the program's waits do.
  double last_heard = 0;
  for (int i = 0; i < 450; ++i) {
    synth.flush();
    synth.render(buffer.data(), buffer.size(), static_cast<double>(synth.position()) / kRate);
    for (float v : buffer)
      if (v != 0) last_heard = static_cast<double>(synth.position()) / kRate;
  }
  EXPECT_GT(last_heard, static_cast<double>(count) * 0.001 - 0.02) << "the end of a long background queue is lost";
}

TEST(ToneSynth, ABlipSoundsBrieflyOutsideTheSchedule) {
  ToneSynth synth(kRate, 0);
  synth.request_blip();
  const auto s = play(synth, 0.3);
  ASSERT_LT(first_sound(s), s.size()) << "a key dropped from a full buffer makes no sound";
  EXPECT_LT(static_cast<double>(last_sound(s)) / kRate, 0.1) << "the full-buffer blip is not short";
  EXPECT_LT(std::fabs(s[first_sound(s)]), 0.02) << "the blip clicks";
}

// After the device slept (no buffers asked for) and woke a few milliseconds after a tone fell
// due, and for a tone scheduled now while the running device's buffer was already under way,
// the tone's first sample is its own time on the sound clock, and it fades in from silence.
TEST(ToneSynth, AToneJustDueStartsAtItsOwnTimeAfterTheDeviceSleptOrMidBuffer) {
  const struct {
    const char* what;
    double asleep_s;  // no buffers from 1 s till this long after
    double late_s;    // the first buffer after the tone fell due
  } cases[] = {{"woken from a long sleep", 30.0, 0.008},
               {"woken from a long sleep, slowly", 30.0, 0.045},
               {"running: the buffer under way", 0.0, 0.0107}};
  for (const auto& c : cases) {
    ToneSynth synth(kRate, 0);
    play(synth, 1.0);
    const double due = 1.0 + c.asleep_s;
    synth.schedule(ToneEvent{due, 440, ticks_for(0.2), true});
    std::vector<float> s(static_cast<std::size_t>(0.3 * kRate));
    for (std::size_t at = 0; at < s.size(); at += 512)
      synth.render(s.data() + at, std::min<std::size_t>(512, s.size() - at),
                   due + c.late_s + static_cast<double>(at) / kRate);
    ToneStart start;
    ASSERT_TRUE(synth.take_start(start)) << c.what;
    EXPECT_EQ(start.scheduled_s, due);
    EXPECT_NEAR(start.sounded_s, due, 0.001) << c.what << ": the tone starts off its time on the sound clock";
    EXPECT_EQ(start.frequency_hz, 440);
    EXPECT_LT(std::fabs(s[0]), 0.01) << c.what << ": the tone clicks as it starts";
    EXPECT_GT(peak(s, 0.005, 0.2), 0.2) << c.what << ": the tone does not sound";
  }
}

TEST(ToneSynth, AToneDueLongBeforeTheDeviceWokeStartsAtOnce) {
  ToneSynth synth(kRate, 0);
  play(synth, 1.0);
  synth.schedule(ToneEvent{30.0, 440, ticks_for(0.5), true});
  std::vector<float> s(512);
  synth.render(s.data(), s.size(), 30.2);  // the device woke 0.2 s after the tone fell due
  ToneStart start;
  ASSERT_TRUE(synth.take_start(start));
  EXPECT_NEAR(start.sounded_s, 30.2, 0.001) << "a long-due tone waits for its time again instead of sounding";
}

}  // namespace
}  // namespace morbi
