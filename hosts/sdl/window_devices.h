// The window's devices in the order they open: SDL, its clock, the window with the sound device
// opening beside it, then the sound device; and when each stage of that start-up ended, which
// the frame log breaks down (docs/logs.md).
#pragma once

#include <SDL.h>

#include <memory>

#include "hosts/sdl/audio_opening.h"
#include "hosts/sdl/prompt_wakeups.h"
#include "hosts/sdl/sdl_audio.h"
#include "hosts/sdl/sdl_display.h"
#include "hosts/sdl/sdl_session.h"
#include "hosts/sdl/window_logs.h"

namespace morbi {

/// Seconds since 1970 to the microsecond, comparable with the shell's $EPOCHREALTIME.
double wall_s();

class WindowDevices {
 public:
  /// Opens them all; throws std::runtime_error with a message for the player when no window can
  /// be opened. `muted` opens no sound device at all (SdlAudio keeps the same timing).
  WindowDevices(const Look& window, bool muted);
  WindowDevices(const WindowDevices&) = delete;
  WindowDevices& operator=(const WindowDevices&) = delete;

  /// Seconds since SDL started, on its performance counter.
  double now_s() const { return static_cast<double>(SDL_GetPerformanceCounter() - start_counter_) * counter_period_s_; }
  SdlDisplay& display() { return display_; }
  SdlAudio& audio() { return *audio_; }
  /// The frame log's first lines: the renderer, the wake-ups and each stage of the start-up,
  /// the last one (the host ready) now.
  void log_start(FrameLog& log) const;

 private:
  bool prompt_ = request_prompt_wakeups();  // before SDL starts its threads, which inherit it
  double main_wall_s_ = wall_s();
  SdlSession session_;  // first in, last out: SDL is up for everything below
  double video_wall_s_ = wall_s();
  Uint64 start_counter_ = SDL_GetPerformanceCounter();
  double counter_period_s_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
  // The sound device opens while the window does: on a desktop's sound server that takes as
  // long as the window.
  AudioOpening opening_audio_;
  SdlDisplay display_;
  double window_wall_s_ = wall_s();
  std::unique_ptr<SdlAudio> audio_ = opening_audio_.get();
  double sound_wall_s_ = wall_s();
};

}  // namespace morbi
