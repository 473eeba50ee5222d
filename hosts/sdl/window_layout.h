// Where the window shows the picture and the caption bar: the picture at the old monitor's 4:3,
// the bar below it at the picture's width and horizontal scale, the two centred together in the
// window, black around them. Without the bar the picture alone is centred (letterbox_4_3). No SDL
// here, so the game's main() and the tests use it too.
#pragma once

#include "hosts/sdl/sharp_scaler.h"

namespace morbi {

struct WindowLayout {
  PictureRect picture;
  PictureRect bar;  // empty without the bar
};

/// The bar's height below a picture `picture_w` pixels wide: the 640×48 bar image at the
/// picture's horizontal scale, rounded to whole pixels.
int caption_bar_height(int picture_w);

/// The picture and, when `bar`, the caption bar in an output of w × h pixels.
WindowLayout lay_out_window(int w, int h, bool bar);

/// The window of `scale` × 320×240 pixels of picture, and the bar's height at that scale below.
void scaled_window_size(int scale, bool bar, int& w, int& h);

/// A window size to remember, raised to at least the picture with a pixel for each of the
/// 640×200 screen's columns (640×480) and, when `bar`, the bar below it (640×528): a window
/// shrunk by accident is not the next run's. A size of 0 × 0 (none remembered) stays so.
void remembered_window_size(bool bar, int& w, int& h);

}  // namespace morbi
