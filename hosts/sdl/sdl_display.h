// The game's window: the adapter's picture at the 4:3 shape of the old monitor, with crisp
// pixels at any window size, and the caption bar below it when captions are on, centred
// together in black.
#pragma once

#include <SDL.h>

#include <vector>

#include "console/look.h"
#include "console/render.h"
#include "hosts/sdl/renderer_picture.h"
#include "hosts/sdl/sdl_handles.h"
#include "hosts/sdl/sharp_scaler.h"
#include "hosts/sdl/window_layout.h"

namespace morbi {

/// Whether OpenGL can run on a graphics processor here. Without one, the window shows the
/// game's own scaling in its plain pixels, which SDL must be told before it starts
/// (SDL_HINT_FRAMEBUFFER_ACCELERATION "0", see SdlSession).
bool has_graphics_processor();

/// The window's first size: the largest multiple of 320×240 that fits the usable desktop, at
/// most 1280×960 and at least 320×240; with the caption bar, that picture with the bar below.
/// With `fill` (a screen of at most kFilledScreenW × kFilledScreenH: a laptop, a classroom
/// projector) the largest picture that fits instead, of a width in whole steps of 4 pixels so its
/// 4:3 is exact; the sharp scaler keeps its pixels crisp at any size.
void default_window_size(int usable_w, int usable_h, int& w, int& h, bool bar = false, bool fill = false);
inline constexpr int kFilledScreenW = 1366;
inline constexpr int kFilledScreenH = 768;

/// A chosen window size kept within the usable desktop and no smaller than 320×240.
void clamp_window_size(int usable_w, int usable_h, int& w, int& h);

class SdlDisplay {
 public:
  /// Opens the window at the look's size (0 × 0: the default size for the desktop) and full
  /// screen, with room for the caption bar when captions are on; throws std::runtime_error
  /// when there is no desktop to open it on.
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
  bool fullscreen() const;
  /// The size of the window when it is not full screen (its last one, while it is).
  void windowed_size(int& w, int& h) const;
  /// Follows the window's size as the player changes it.
  void note_resize();
  /// The window's pixels were lost (exposed, resized, a device reset): the next show() draws
  /// and presents all of them.
  void redraw_all();
  /// Seconds between two refreshes of the display the window is on.
  double refresh_period_s() const { return refresh_period_s_; }
  /// How many of the window's rows the last show() drew.
  int rows_shown() const { return rows_shown_; }
  /// Whether a present waits for the display's refresh (vsync).
  bool waits_for_refresh() const { return renderer_ != nullptr && vsync_; }
  /// SDL's name for the renderer in use ("opengl", "software", ...), or "surface" when the
  /// game's own scaler draws straight into the window's pixels.
  const char* renderer_name() const;

 private:
  void show_on_surface(const RgbImage& image);
  void fill_surround(SDL_Surface* surface, const WindowLayout& layout, std::uint32_t black);
  void fit_window_to_bar();
  bool window_flagged(Uint32 flags) const;

  WindowHandle window_;
  RendererHandle renderer_;  // with a graphics processor, or as the environment asks
  bool vsync_ = false;
  RendererPicture renderer_picture_;
  RendererPicture renderer_bar_;
  SharpScaler scaler_;
  SharpScaler bar_scaler_;
  SDL_Surface* surface_ = nullptr;  // the window's pixels the scaler last drew into
  WindowLayout surface_layout_;     // where the picture and the bar lie in them
  bool surround_drawn_ = false;     // the black around the picture and the bar is there
  RgbImage bar_;
  bool bar_on_ = false;
  bool sized_for_bar_ = false;  // the window's size when not full screen allows for the bar
  bool bar_changed_ = false;    // a new bar image since the last show()
  int usable_w_ = 0, usable_h_ = 0;
  std::vector<SDL_Rect> rects_;
  std::vector<RowSpan> spans_;  // the rows the last show() drew into the window's pixels
  int rows_shown_ = 0;
  double refresh_period_s_ = 1.0 / 60;
  int windowed_w_ = 0, windowed_h_ = 0;
  // Full screen made by the game itself, where no window manager makes it (a bare X server): the
  // window moved and sized to cover the display, and where it was before.
  bool covering_display_ = false;
  int windowed_x_ = 0, windowed_y_ = 0;
};

}  // namespace morbi
