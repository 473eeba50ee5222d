// The game's window: the adapter's picture at the 4:3 shape of the old monitor, with crisp
// pixels at any window size, letterboxed in black.
#pragma once

#include <SDL.h>

#include "console/render.h"
#include "console/sdl/sdl_handles.h"

namespace morbi {

/// Where a picture of the old monitor's 4:3 shape lies, centred in an output of w × h pixels.
SDL_Rect letterbox_4_3(int w, int h);

/// The window's first size: the largest multiple of 320×240 that fits the usable desktop, at
/// most 1280×960 and at least 320×240.
void default_window_size(int usable_w, int usable_h, int& w, int& h);

class SdlDisplay {
 public:
  /// Opens the window; throws std::runtime_error when there is no desktop to open it on.
  SdlDisplay();
  ~SdlDisplay() = default;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  /// Draws the picture and presents it (with vsync, this waits for the display's refresh).
  void show(const RgbImage& image);
  void toggle_fullscreen();
  /// Textures are gone after a device reset; they are made again at the next show().
  void forget_textures();
  /// Seconds between two refreshes of the display the window is on.
  double refresh_period_s() const { return refresh_period_s_; }
  /// SDL's name for the renderer in use ("opengl", "software", ...).
  const char* renderer_name() const;

 private:
  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle source_;        // the adapter's pixels, scaled nearest
  TextureHandle intermediate_;  // whole multiples of them, scaled linear
  int source_w_ = 0, source_h_ = 0;
  int intermediate_w_ = 0, intermediate_h_ = 0;
  double refresh_period_s_ = 1.0 / 60;
};

}  // namespace morbi
