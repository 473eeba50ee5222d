#include "hosts/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "console/music_string.h"

namespace morbi {
namespace {

// While SDL looks for a sound device, the ALSA library writes a line of its own to stderr for
// every card and plugin it cannot find; the game says in one line what came of it. The quiet
// lasts only for the search: once a device plays, the library's messages show again.
class QuietSoundLibrary {
 public:
  QuietSoundLibrary() {
    library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library_) set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (set_) set_(&ignore);
  }
  ~QuietSoundLibrary() {
    if (set_) set_(nullptr);  // the library's own handler again
    if (library_) dlclose(library_);
  }
  QuietSoundLibrary(const QuietSoundLibrary&) = delete;
  QuietSoundLibrary& operator=(const QuietSoundLibrary&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  static void ignore(const char*, int, const char*, int, const char*, ...) {}

  void* library_ = nullptr;
  SetHandler set_ = nullptr;
};

}  // namespace

SdlAudio::SdlAudio(std::function<double()> clock, bool muted) : clock_(std::move(clock)) {
  if (muted) return;
  const QuietSoundLibrary quiet;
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
  const QuietSoundLibrary quiet;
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
  if (!synth_ || silenced()) return;
  wake();
  if (!synth_) return;
  synth_->request_blip();
  quiet_from_s_ = std::max(quiet_from_s_, clock_() + ToneSynth::kBlipSeconds);
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  auto* audio = static_cast<SdlAudio*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(float);
  audio->synth_->render(samples, frames, audio->clock_());
  if (audio->silenced()) std::fill_n(samples, frames, 0.0f);
}

}  // namespace morbi
