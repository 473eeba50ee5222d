// The tone generator's voice: renders the sound clock's schedule of tones as a square wave.
// The program thread puts tones in; the audio thread takes them out and renders samples. No SDL
// here, so the sound itself is tested without a device.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "console/host.h"

namespace morbi {

/// A fixed ring of tones for one producer (the program) and one consumer (the audio callback),
/// with atomic indices and no locks, so the callback never waits for the program.
class ToneRing {
 public:
  static constexpr std::size_t kCapacity = 4096;

  /// Producer side; false when the ring is full.
  bool push(const ToneEvent& tone);
  /// Consumer side: the oldest tone, or nullptr when the ring is empty.
  const ToneEvent* front() const;
  void pop();
  bool empty() const;

 private:
  std::array<ToneEvent, kCapacity> slots_{};
  std::atomic<std::size_t> head_{0};  // next to read; written by the consumer
  std::atomic<std::size_t> tail_{0};  // next to write; written by the producer
};

class ToneSynth {
 public:
  static constexpr double kAmplitude = 0.25;     // about -12 dBFS: moderate, never harsh
  static constexpr double kRampSeconds = 0.003;  // fade at every start and stop: no clicks
  static constexpr double kHighestHz = 20000;    // above this nothing audible would sound
  static constexpr double kBlipHz = 1760;
  static constexpr double kBlipSeconds = 0.04;
  static constexpr double kBlipAmplitude = 0.18;
  static constexpr double kRelatchSeconds = 0.02;

  /// `origin_s` is the sound clock's reading when the device starts: sample 0.
  ToneSynth(int sample_rate, double origin_s);

  // ---- Program thread ------------------------------------------------------------------------
  /// Puts a tone on the schedule. A tone that does not fit the ring waits in an overflow queue
  /// until flush() finds room, so no tone is ever lost.
  void schedule(const ToneEvent& tone);
  /// Moves tones from the overflow queue into the ring while there is room.
  void flush();
  /// A short blip outside the schedule (a key typed into a full buffer).
  void request_blip() { blips_.fetch_add(1, std::memory_order_relaxed); }

  // ---- Audio thread ---------------------------------------------------------------------------
  /// Renders `frames` mono samples. `now_s` is the sound clock at the call: while nothing plays
  /// or waits, the sample count is brought back to the clock, so the device's own rate never
  /// drifts the schedule.
  void render(float* out, std::size_t frames, double now_s);

  /// The sample position of a time on the sound clock.
  std::int64_t position_of(double time_s) const;
  std::int64_t position() const { return position_; }

 private:
  bool audible(double hz) const { return hz > 0 && hz < kHighestHz && hz < rate_ / 2.0; }
  double square_sample();

  const int rate_;
  const double origin_s_;
  const double ramp_step_;

  ToneRing ring_;
  std::deque<ToneEvent> overflow_;  // program thread only
  std::atomic<int> blips_{0};

  // Audio-thread state.
  std::int64_t position_ = 0;   // sample number of the next sample rendered
  bool playing_ = false;        // a tone from the ring is current
  std::int64_t end_ = 0;        // where the current tone stops
  double hz_ = 0;               // the oscillator's frequency (kept through the fade-out)
  double phase_ = 0;            // 0..1, continuous from tone to tone
  double level_ = 0;            // fade envelope 0..1
  double target_ = 0;           // where the envelope is heading
  std::int64_t blip_left_ = 0;  // samples of the blip still to sound
  double blip_phase_ = 0;
};

}  // namespace morbi
