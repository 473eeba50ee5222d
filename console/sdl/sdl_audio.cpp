#include "console/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <cstdio>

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
