// Where the game's window lies on the desktop and how big it is: its first size, its size when not
// full screen as the player changes it, full screen by the window manager or, where there is none,
// by covering the display itself, and the caption bar's height added or taken away as the bar
// comes and goes, so the picture keeps its size.
#pragma once

#include <SDL.h>

#include "console/look.h"

namespace morbi {

/// Whether a window opening with this look has the caption bar below its picture.
inline bool bar_below(const Look& look) { return look.captions != CaptionChoice::Off; }

class WindowPlacement {
 public:
  /// The first size of a window opening at the look's size (0 × 0: the default size for the
  /// desktop) with room for the caption bar when captions are on, on the desktop SDL reports.
  explicit WindowPlacement(const Look& start);
  /// The window placed from now on, opened at windowed_size().
  void attach(SDL_Window* window) { window_ = window; }

  /// Full screen on or off. True when the window's pixels are to be drawn whole again, as they
  /// are when the game covers the display itself (a window manager's full screen resizes the
  /// window, and the resize says so).
  bool toggle_fullscreen();
  bool fullscreen() const;
  /// The size of the window when it is not full screen (its last one, while it is).
  void windowed_size(int& w, int& h) const;
  /// Follows the window's size as the player changes it, and fits it to the bar as `bar_on`
  /// says if the bar came or went while the window was full screen or maximised.
  void note_resize(bool bar_on);
  /// The window grows by the bar's height below a picture of the width it has, or shrinks by the
  /// bar's height it shows: the same picture either way. A full-screen or maximised window keeps
  /// its size; it is fitted when it comes back (note_resize).
  void fit_to_bar(bool bar_on);

 private:
  bool flagged(Uint32 flags) const;

  SDL_Window* window_ = nullptr;
  int usable_w_ = 0, usable_h_ = 0;  // the desktop's, with room for a title bar
  int windowed_w_ = 0, windowed_h_ = 0;
  bool sized_for_bar_ = false;  // the window's size when not full screen allows for the bar
  // Full screen made by the game itself, where no window manager makes it (a bare X server): the
  // window moved and sized to cover the display, and where it was before.
  bool covering_display_ = false;
  int windowed_x_ = 0, windowed_y_ = 0;
};

}  // namespace morbi
