// The sound device: plays the tone schedule through the audio callback. Without a device the
// game runs on silently with the same timing, since the program waits on the clock, not on it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

#include "console/sdl/tone_synth.h"

namespace morbi {

class SdlAudio {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kFrames = 512;  // about 11 ms a buffer

  /// Opens the device and starts it; `clock` reads the sound clock. On failure, says so once
  /// on stderr and stays silent. Muted, it opens nothing and stays silent without a word.
  SdlAudio(std::function<double()> clock, bool muted);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool has_device() const { return device_ != 0; }
  void schedule(const ToneEvent& tone);
  void flush();
  void blip();

 private:
  static void callback(void* self, Uint8* stream, int bytes);

  std::function<double()> clock_;
  std::unique_ptr<ToneSynth> synth_;
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace morbi
