// The game's window: the adapter's picture at the 4:3 shape of the old monitor, with crisp
// pixels at any window size, and the caption bar below it when captions are on, centred
// together in black.
#pragma once

#include <SDL.h>

#include "hosts/kit/render.h"
#include "hosts/sdl/desktop_probe.h"
#include "hosts/sdl/renderer_picture.h"
#include "hosts/sdl/sdl_handles.h"
#include "hosts/sdl/surface_picture.h"
#include "hosts/sdl/window_placement.h"
#include "hosts/sdl/window_size.h"

namespace morbi {

class SdlDisplay {
 public:
  /// Opens the window; throws std::runtime_error when there is no desktop to open it on.
  explicit SdlDisplay(const Look& start = {});
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  /// Draws the picture and presents it (with vsync, this waits for the display's refresh).
  /// Without a graphics processor only the rows that changed since the last show() are drawn
  /// and handed to the desktop.
  void show(const RgbImage& image);
  /// The caption bar's image (kBarWidth × kBarHeight), shown from the next show(); none takes
  /// the bar away. When the bar comes or goes, the window grows or shrinks by the bar's height,
  /// so the picture keeps its size and its pixels (a full-screen or maximised window when it
  /// comes back).
  void set_bar(const RgbImage* bar);
  void toggle_fullscreen();
  bool fullscreen() const { return placement_.fullscreen(); }
  /// The size of the window when it is not full screen (its last one, while it is).
  void windowed_size(int& w, int& h) const { placement_.windowed_size(w, h); }
  /// Follows the window's size as the player changes it.
  void note_resize() { placement_.note_resize(bar_on_); }
  /// The window's pixels were lost (exposed, resized, a device reset): the next show() draws
  /// and presents all of them.
  void redraw_all();
  /// Seconds between two refreshes of the display the window is on.
  double refresh_period_s() const { return refresh_period_s_; }
  /// How many of the window's rows the last show() drew.
  int rows_shown() const { return rows_shown_; }
  /// How long the last show() waited for the desktop to take its pixels (the present), in
  /// seconds; the rest of it was drawing them.
  double present_s() const { return present_s_; }
  /// Whether a present waits for the display's refresh (vsync).
  bool waits_for_refresh() const { return renderer_ != nullptr && vsync_; }
  /// SDL's name for the renderer in use ("opengl", "software", ...), or "surface" when the
  /// game's own scaler draws straight into the window's pixels.
  const char* renderer_name() const;

 private:
  void open_renderer();

  WindowPlacement placement_;
  WindowHandle window_;
  RendererHandle renderer_;  // with a graphics processor, or as the environment asks
  bool vsync_ = false;
  RendererPicture renderer_picture_;
  RendererPicture renderer_bar_;
  SurfacePicture surface_picture_;  // without a renderer
  RgbImage bar_;
  bool bar_on_ = false;
  bool bar_changed_ = false;  // a new bar image since the last show()
  int rows_shown_ = 0;
  double present_s_ = 0;
  double refresh_period_s_ = 1.0 / 60;
};

}  // namespace morbi
