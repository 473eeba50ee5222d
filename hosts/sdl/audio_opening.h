// The sound device opening while the window does: on a desktop's sound server that takes as
// long as the window.
#pragma once

#include <SDL.h>

#include <exception>
#include <functional>
#include <memory>

#include "hosts/sdl/sdl_audio.h"

namespace morbi {

/// Opens the sound device on a thread of SDL's own (SDL frees what it keeps for a thread when
/// one of its threads ends), while the program thread goes on; get() waits for it.
class AudioOpening {
 public:
  AudioOpening(std::function<double()> clock, bool muted);
  ~AudioOpening() { join(); }
  AudioOpening(const AudioOpening&) = delete;
  AudioOpening& operator=(const AudioOpening&) = delete;

  /// The device opened; rethrows what stopped it from opening.
  std::unique_ptr<SdlAudio> get();

 private:
  static int run(void* self);
  void join();

  std::function<double()> clock_;
  bool muted_ = false;
  std::unique_ptr<SdlAudio> audio_;
  std::exception_ptr error_;
  SDL_Thread* thread_ = nullptr;
};

}  // namespace morbi
