// Whether the picture a host shows is out of date: the program drew on the screen since, the
// cursor's blink turned, or the host itself asks for the picture again (a window exposed, the
// palette switched). Every host that shows frames asks this one piece, so they all draw alike.
#pragma once

#include <cstdint>

#include "console/adapter.h"
#include "hosts/kit/host_clock.h"

namespace morbi {

class FrameChange {
 public:
  /// Whether a frame of `screen` at `t` would show something other than the last one shown.
  bool wanted(const Adapter& screen, double t) {
    if (again_ || !shown_any_ || screen.generation != shown_generation_) return true;
    return blink_.blinks(screen) && Blink::on(t) != shown_cursor_on_;
  }
  /// Whether the picture changes with the blink phase (Blink::blinks).
  bool blinks(const Adapter& screen) { return blink_.blinks(screen); }
  /// Whether a frame of `screen` drawn at `t` shows the cursor and the blinking characters.
  bool cursor_on(const Adapter& screen, double t) { return !blink_.blinks(screen) || Blink::on(t); }
  /// A frame of `screen` was shown with the cursor as `cursor_on` says.
  void shown(const Adapter& screen, bool cursor_on) {
    shown_any_ = true;
    shown_generation_ = screen.generation;
    shown_cursor_on_ = cursor_on;
    again_ = false;
  }
  /// The next frame is wanted whatever the screen.
  void show_again() { again_ = true; }

 private:
  Blink blink_;
  bool shown_any_ = false;
  std::uint64_t shown_generation_ = 0;
  bool shown_cursor_on_ = false;
  bool again_ = false;
};

}  // namespace morbi
