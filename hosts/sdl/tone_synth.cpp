#include "hosts/sdl/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "console/music_string.h"

namespace morbi {

// ---- The voice ----------------------------------------------------------------------------------

ToneSynth::ToneSynth(int sample_rate, double origin_s)
    : rate_(sample_rate), origin_s_(origin_s), ramp_step_(1.0 / (kRampSeconds * sample_rate)) {}

void ToneSynth::schedule(const ToneEvent& tone) {
  flush();
  // Tones keep their order: once one waits in the overflow queue, later ones wait behind it.
  if (!overflow_.empty() || !ring_.push(tone)) overflow_.push_back(tone);
}

void ToneSynth::flush() {
  while (!overflow_.empty() && ring_.push(overflow_.front())) overflow_.pop_front();
}

bool ToneSynth::take_start(ToneStart& start) {
  const ToneStart* front = starts_.front();
  if (!front) return false;
  start = *front;
  starts_.pop();
  return true;
}

std::int64_t ToneSynth::position_of(double time_s) const { return std::llround((time_s - origin_s_) * rate_); }

namespace {

// The correction that rounds off a square wave's jump over the samples next to it (PolyBLEP),
// so its edges carry no harmonics above the sample rate that would fold back as whistles.
double poly_blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

double ToneSynth::square_sample() {
  const double dt = voice_.hz / rate_;
  double value = voice_.phase < 0.5 ? 1.0 : -1.0;
  value += poly_blep(voice_.phase, dt);
  double falling = voice_.phase + 0.5;
  if (falling >= 1.0) falling -= 1.0;
  value -= poly_blep(falling, dt);
  voice_.phase += dt;
  if (voice_.phase >= 1.0) voice_.phase -= 1.0;
  return value;
}

void ToneSynth::render(float* out, std::size_t frames, double now_s) {
  // Idle: align the sample count with the clock again, so the schedule stays where the
  // program put it however fast or slow the device plays, or however long it slept. A tone
  // that has just fallen due then starts at its own sample: on time on the sound clock, with
  // its fade-in, even for the first buffer after the device woke.
  if (!voice_.playing && voice_.level == 0) {
    const std::int64_t clock_position = position_of(now_s);
    if (std::llabs(clock_position - position_) > std::llround(kRelatchSeconds * rate_)) position_ = clock_position;
    if (const ToneEvent* next = ring_.front()) {
      const std::int64_t start = position_of(next->start_s);
      if (start < position_ && clock_position - start <= std::llround(kCatchUpSeconds * rate_)) position_ = start;
    }
  }
  if (blips_.exchange(0, std::memory_order_relaxed) > 0) blip_.left = std::llround(kBlipSeconds * rate_);
  const std::int64_t blip_length = std::llround(kBlipSeconds * rate_);

  for (std::size_t i = 0; i < frames; ++i) {
    if (voice_.playing && position_ >= voice_.end) voice_.playing = false;
    while (!voice_.playing) {
      const ToneEvent* tone = ring_.front();
      if (!tone) break;
      const std::int64_t start = position_of(tone->start_s);
      const std::int64_t end = position_of(tone->start_s + tone->duration_ticks / kTicksPerSecond);
      if (end <= position_) {  // wholly in the past: nothing of it can still sound
        ring_.pop();
        continue;
      }
      if (start > position_) break;  // not yet; a late one starts at once and keeps its end
      voice_.playing = true;
      voice_.end = end;
      starts_.push(ToneStart{tone->start_s, origin_s_ + static_cast<double>(position_) / rate_, tone->frequency_hz});
      if (tone->frequency_hz != kSilentHz && audible(tone->frequency_hz)) {
        voice_.hz = tone->frequency_hz;  // the phase runs on, so a change of note has no jump
        voice_.target = 1;
      } else {
        voice_.target = 0;  // the old pitch fades out
      }
      ring_.pop();
    }
    if (!voice_.playing) voice_.target = 0;

    if (voice_.level < voice_.target) voice_.level = std::min(voice_.target, voice_.level + ramp_step_);
    else if (voice_.level > voice_.target) voice_.level = std::max(voice_.target, voice_.level - ramp_step_);

    double sample = 0;
    if (voice_.level > 0) sample = kAmplitude * voice_.level * square_sample();
    if (blip_.left > 0) {
      // A sine under a half-sine window: it starts and stops at zero, so it never clicks.
      const double window =
          std::sin(std::numbers::pi * static_cast<double>(blip_length - blip_.left) / static_cast<double>(blip_length));
      sample += kBlipAmplitude * window * std::sin(2.0 * std::numbers::pi * blip_.phase);
      blip_.phase += kBlipHz / rate_;
      if (blip_.phase >= 1.0) blip_.phase -= 1.0;
      --blip_.left;
    }
    out[i] = static_cast<float>(sample);
    ++position_;
  }
}

}  // namespace morbi
