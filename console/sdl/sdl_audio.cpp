#include "console/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "console/music_string.h"

namespace morbi {

SdlAudio::SdlAudio(std::function<double()> clock) : clock_(std::move(clock)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "morbilantesca: no sound device (%s); playing silently\n", SDL_GetError());
    return;
  }
  spec_.freq = kSampleRate;
  spec_.format = AUDIO_F32SYS;
  spec_.channels = 1;
  spec_.samples = kFrames;
  spec_.callback = &SdlAudio::callback;
  spec_.userdata = this;
  SDL_AudioSpec have{};
  // The voice is rendered at whatever rate the device wants, so no resampling muddies it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &spec_, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    std::fprintf(stderr, "morbilantesca: no sound device (%s); playing silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  spec_.freq = have.freq;
  // Sample 0 is the clock's reading as the device starts.
  quiet_from_s_ = clock_();
  synth_ = std::make_unique<ToneSynth>(have.freq, quiet_from_s_);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (synth_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open() {
  // The same rate as before, so the voice's samples keep their place on the clock; SDL
  // converts should the device now want another.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &spec_, nullptr, 0);
  if (device_ == 0) {
    std::fprintf(stderr, "morbilantesca: the sound device is gone (%s); playing silently\n", SDL_GetError());
    synth_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::wake() {
  if (synth_ && device_ == 0) open();
}

void SdlAudio::schedule(const ToneEvent& tone) {
  if (!synth_) return;
  wake();
  if (!synth_) return;
  synth_->schedule(tone);
  quiet_from_s_ = std::max(quiet_from_s_, tone.start_s + tone.duration_ticks / kTicksPerSecond);
}

double SdlAudio::sleep_due_s() const {
  if (device_ == 0) return std::numeric_limits<double>::infinity();
  return quiet_from_s_ + ToneSynth::kRampSeconds + kSleepAfterS;
}

void SdlAudio::flush() {
  if (!synth_) return;
  synth_->flush();
  // Closing joins the sound thread: the voice is idle then, its ring empty, and stays so
  // until the program schedules again on this thread.
  if (device_ != 0 && clock_() >= sleep_due_s()) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
}

void SdlAudio::blip() {
  if (!synth_) return;
  wake();
  if (!synth_) return;
  synth_->request_blip();
  quiet_from_s_ = std::max(quiet_from_s_, clock_() + ToneSynth::kBlipSeconds);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  audio->synth_->render(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float),
                        audio->clock_());
}

}  // namespace morbi
