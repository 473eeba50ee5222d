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

/// A chosen window size kept within the usable desktop and no smaller than 320×240.
void clamp_window_size(int usable_w, int usable_h, int& w, int& h);

/// How the window opens: a size of 0 × 0 is the default size for the desktop.
struct WindowStart {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
};

class SdlDisplay {
 public:
  /// Opens the window; throws std::runtime_error when there is no desktop to open it on.
  explicit SdlDisplay(const WindowStart& start = {});
  ~SdlDisplay() = default;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  /// Draws the picture and presents it (with vsync, this waits for the display's refresh).
  void show(const RgbImage& image);
  void toggle_fullscreen();
  bool fullscreen() const;
  /// The size of the window when it is not full screen (its last one, while it is).
  void windowed_size(int& w, int& h) const;
  /// Follows the window's size as the player changes it.
  void note_resize();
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
  int windowed_w_ = 0, windowed_h_ = 0;
};

}  // namespace morbi
