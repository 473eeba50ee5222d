// The sound device: plays the tone schedule through the audio callback. Without a device the
// game runs on silently with the same timing, since the program waits on the clock, not on it.
//
// Silence costs nothing: after a while with nothing to play the device is closed, so no sound
// thread wakes a hundred times a second to fill buffers with zeros; it opens again when a tone
// is scheduled or, earlier, when a key arrives (the program's sounds follow keys), and the
// first tone then starts at its own time on the sound clock.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>

#include "hosts/sdl/tone_synth.h"

namespace morbi {

class SdlAudio {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kFrames = 512;          // about 11 ms a buffer
  static constexpr double kSleepAfterS = 2.0;  // of silence, before the device is closed

  /// Opens the device and starts it; `clock` reads the sound clock. On failure, says so once
  /// on stderr and stays silent. Muted, it opens nothing and stays silent without a word.
  explicit SdlAudio(std::function<double()> clock, bool muted = false);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool has_device() const { return synth_ != nullptr; }
  void schedule(const ToneEvent& tone);
  /// Moves waiting tones to the voice; closes the device after kSleepAfterS of silence.
  void flush();
  void blip();
  /// The sound turned off (or on again) in the window: the tones go on being played on the
  /// clock, unheard, so they are where they should be when the sound comes back.
  void set_silenced(bool silenced) { silenced_.store(silenced, std::memory_order_relaxed); }
  bool silenced() const { return silenced_.load(std::memory_order_relaxed); }
  /// Opens the device again if silence closed it (a sound is likely soon).
  void wake();
  /// When flush() would close the device for silence (infinite while it is closed).
  double sleep_due_s() const;
  /// Whether the device is open now.
  bool awake() const { return device_ != 0; }
  /// The next record of a tone that began to sound.
  bool take_start(ToneStart& start) { return synth_ && synth_->take_start(start); }

 private:
  static void callback(void* self, Uint8* stream, int bytes);
  bool open();

  std::function<double()> clock_;
  std::unique_ptr<ToneSynth> synth_;
  SDL_AudioSpec spec_{};  // what the device gave, asked for again when it wakes
  SDL_AudioDeviceID device_ = 0;
  double quiet_from_s_ = 0;  // when the last sound scheduled ends
  std::atomic<bool> silenced_{false};
};

}  // namespace morbi
