#include "console/sdl/sdl_audio.h"

#include <cstdio>

namespace morbi {

SdlAudio::SdlAudio(std::function<double()> clock) : clock_(std::move(clock)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "morbilantesca: no sound device (%s); playing silently\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = kFrames;
  want.callback = &SdlAudio::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The voice is rendered at whatever rate the device wants, so no resampling muddies it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    std::fprintf(stderr, "morbilantesca: no sound device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Sample 0 is the clock's reading as the device starts.
  synth_ = std::make_unique<ToneSynth>(have.freq, clock_());
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudio::schedule(const ToneEvent& tone) {
  if (synth_) synth_->schedule(tone);
}

void SdlAudio::flush() {
  if (synth_) synth_->flush();
}

void SdlAudio::blip() {
  if (synth_) synth_->request_blip();
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->synth_->render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float),
                        audio->clock_());
}

}  // namespace morbi
