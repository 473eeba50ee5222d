// What the desktop offers the window, asked before and after it opens: a graphics processor for
// OpenGL, and a window manager that answers a request for full screen.
#pragma once

#include <SDL.h>

namespace morbi {

/// Whether OpenGL can run on a graphics processor here. Without one, the window shows the
/// game's own scaling in its plain pixels, which SDL must be told before it starts
/// (SDL_HINT_FRAMEBUFFER_ACCELERATION "0", see SdlSession).
bool has_graphics_processor();

/// Whether a window manager looks after `window`, so that asking for full screen gets it.
bool managed_by_window_manager(SDL_Window* window);

}  // namespace morbi
