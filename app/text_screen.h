// How most of the program's text screens begin.
#pragma once

#include "console/console.h"

namespace morbi {

/// Text mode at the given width, in the given colours with a black border, cleared.
inline void begin_text_screen(Console& con, int columns, int foreground, int background) {
  con.screen_mode(ScreenMode::Text);
  con.set_width(columns);
  con.text_colour(foreground, background, 0);
  con.clear();
}

}  // namespace morbi
