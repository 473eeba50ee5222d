#include <cmath>
#include <string>

#include "console/console.h"
#include "console/music_string.h"
#include "console/rounding.h"

namespace morbi {

// Every tone goes on one sound clock: it starts when the previous one ends (or now, if the
// generator is idle), so background tones queue back to back and foreground ones are waited for.
void Console::schedule_sound(double hz, double ticks) {
  const double start = std::max(now_s(), sound_end_s_);
  host_.schedule_tone(ToneEvent{start, hz, ticks, !music_.background});
  sound_end_s_ = start + ticks / kTicksPerSecond;
  if (!music_.background) wait_until(sound_end_s_);
}

void Console::tone(float hz, float ticks) {
  if (!std::isfinite(hz) || !std::isfinite(ticks) || hz <= 0 || ticks < 0)
    throw ConsoleError("tone of " + std::to_string(hz) + " Hz for " + std::to_string(ticks) +
                       " ticks: the frequency must be positive and the duration not negative");
  // The program passes frequencies as whole hertz.
  schedule_sound(round_to_int(hz), ticks);
}

// The beep: 800 Hz for a tenth of a second, short because every animation run starts with one.
void Console::beep() { schedule_sound(800, 0.1 * kTicksPerSecond); }

void Console::music(std::string_view commands) {
  MusicSettings settings = music_;
  // The whole string is read before any of it sounds, so a bad one plays nothing.
  const std::vector<MusicStep> steps = parse_music(commands, settings);
  // The mode changes where the string says MB or MF, as its tones are scheduled.
  settings.background = music_.background;
  music_ = settings;
  for (const MusicStep& step : steps) {
    switch (step.kind) {
      case MusicStep::Kind::Foreground: music_.background = false; break;
      case MusicStep::Kind::Background: music_.background = true; break;
      case MusicStep::Kind::Tone: schedule_sound(step.frequency_hz, step.ticks); break;
    }
  }
}

}  // namespace morbi
