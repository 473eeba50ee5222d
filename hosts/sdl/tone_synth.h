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
#include "hosts/kit/tone_shape.h"

namespace morbi {

/// A fixed ring for one producer and one consumer, with atomic indices and no locks, so the
/// audio callback never waits for the program nor the program for it.
template <typename T, std::size_t N>
class SpscRing {
 public:
  static constexpr std::size_t kCapacity = N;

  /// Producer side; false when the ring is full.
  bool push(const T& item) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
    slots_[tail % kCapacity] = item;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  /// Consumer side: the oldest item, or nullptr when the ring is empty.
  const T* front() const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return nullptr;
    return &slots_[head % kCapacity];
  }
  void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }
  bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }

 private:
  // Indices only grow; the slot is the index modulo the capacity. The producer publishes a
  // slot with a release store of the tail, the consumer frees it with a release store of the head.
  std::array<T, N> slots_{};
  std::atomic<std::size_t> head_{0};  // next to read; written by the consumer
  std::atomic<std::size_t> tail_{0};  // next to write; written by the producer
};

using ToneRing = SpscRing<ToneEvent, 4096>;

/// When a tone began to sound: its time on the schedule and the sound clock's time of its
/// first sample.
struct ToneStart {
  double scheduled_s = 0;
  double sounded_s = 0;
  double frequency_hz = 0;
};

class ToneSynth {
 public:
  static constexpr double kAmplitude = tone_shape::kAmplitude;
  static constexpr double kRampSeconds = tone_shape::kRampSeconds;
  static constexpr double kHighestHz = tone_shape::kHighestHz;
  static constexpr double kBlipHz = tone_shape::kBlipHz;
  static constexpr double kBlipSeconds = tone_shape::kBlipSeconds;
  static constexpr double kBlipAmplitude = tone_shape::kBlipAmplitude;
  static constexpr double kRelatchSeconds = tone_shape::kRelatchSeconds;
  // A tone that fell due this recently while nothing sounded (the device just woke, or its
  // buffer was already under way) starts at its own sample rather than late.
  static constexpr double kCatchUpSeconds = 0.05;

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

  /// Program thread: the next record of a tone that began to sound, if any (records the
  /// program does not take are dropped once a few hundred wait).
  bool take_start(ToneStart& start);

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
  SpscRing<ToneStart, 256> starts_;
  std::deque<ToneEvent> overflow_;  // program thread only
  std::atomic<int> blips_{0};

  /// The tone now sounding: the square oscillator and its fade envelope.
  struct Voice {
    bool playing = false;  // a tone from the ring is current
    std::int64_t end = 0;  // where the current tone stops
    double hz = 0;         // the oscillator's frequency (kept through the fade-out)
    double phase = 0;      // 0..1, continuous from tone to tone
    double level = 0;      // fade envelope 0..1
    double target = 0;     // where the envelope is heading
  };
  /// The key blip, a short sine over whatever the voice sounds.
  struct Blip {
    std::int64_t left = 0;  // samples of the blip still to sound
    double phase = 0;       // 0..1
  };

  // Audio-thread state.
  std::int64_t position_ = 0;  // sample number of the next sample rendered
  Voice voice_;
  Blip blip_;
};

}  // namespace morbi
