/*
 * The constructor starts a thread that builds the device, and get() joins it before touching
 * audio_ or error_, so those two need no lock.
 */
#include "hosts/sdl/audio_opening.h"

#include <utility>

namespace morbi {

AudioOpening::AudioOpening(std::function<double()> clock, bool muted) : clock_(std::move(clock)), muted_(muted) {
  thread_ = SDL_CreateThread(&AudioOpening::run, "MorbiOpenSound", this);
  if (!thread_) run(this);  // no thread to spare: open it here and now
}

std::unique_ptr<SdlAudio> AudioOpening::get() {
  join();
  if (error_) std::rethrow_exception(error_);
  // Moves the device out, so a second call returns null.
  return std::move(audio_);
}

int AudioOpening::run(void* self) {
  auto* opening = static_cast<AudioOpening*>(self);
  try {
    opening->audio_ = std::make_unique<SdlAudio>(opening->clock_, opening->muted_);
  } catch (...) {
    opening->error_ = std::current_exception();
  }
  return 0;
}

void AudioOpening::join() {
  if (thread_) SDL_WaitThread(thread_, nullptr);
  // Makes the destructor's join after get() do nothing.
  thread_ = nullptr;
}

}  // namespace morbi
