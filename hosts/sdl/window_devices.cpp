#include "hosts/sdl/window_devices.h"

#include <chrono>

namespace morbi {

double wall_s() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()) / 1e6;
}

namespace {

// When the program and its libraries were loaded, before main() runs: the start of the
// start-up the frame log breaks down.
const double kLoadedWallS = wall_s();

}  // namespace

WindowDevices::WindowDevices(const Look& window, bool muted)
    : opening_audio_([this] { return now_s(); }, muted), display_(window) {}

void WindowDevices::log_start(FrameLog& log) const {
  log.start(display_.renderer_name(), prompt_,
            {{"loaded", kLoadedWallS},
             {"main", main_wall_s_},
             {"video", video_wall_s_},
             {"window", window_wall_s_},
             {"sound", sound_wall_s_},
             {"host", wall_s()}});
}

}  // namespace morbi
