// The picture the window presents: the image drawn from the adapter, whether the one shown is out
// of date (FrameChange), when the last frame was presented and what it cost, and the budget that
// keeps frames out of a timed wait's last moments. No SDL here: the window draws the image and
// presents it between draw() and presented().
#pragma once

#include <limits>

#include "console/adapter.h"
#include "hosts/kit/frame_change.h"
#include "hosts/kit/render.h"
#include "hosts/sdl/frame_budget.h"

namespace morbi {

class PresentedPicture {
 public:
  /// Whether a frame of `screen` at `t` would show something other than the last one presented.
  bool wanted(const Adapter& screen, double t) { return change_.wanted(screen, t); }
  /// Whether the picture changes with the cursor's blink.
  bool blinks(const Adapter& screen) { return change_.blinks(screen); }
  /// The window's pixels were lost or the palette switched: the next frame is wanted.
  void show_again() { change_.show_again(); }
  /// When the next frame may start: at most one a refresh of `refresh_period_s` (a little early
  /// is fine: vsync holds the rest).
  double due_s(double refresh_period_s) const { return last_s_ + 0.9 * refresh_period_s; }
  /// Whether a frame started at `t`, which may also wait `refresh_s` for the display, ends
  /// before `deadline_s` (FrameBudget).
  bool fits(double t, double deadline_s, double refresh_s) const { return budget_.fits(t, deadline_s, refresh_s); }

  /// The image of `screen` at `t` in `palette`, to be presented.
  const RgbImage& draw(const Adapter& screen, double t, Palette palette);
  /// The image draw() made, of `screen`, was presented: drawing began at `began_s` and the
  /// present ended at `ended_s`.
  void presented(const Adapter& screen, double began_s, double ended_s);
  /// How long the last frame took to draw and present.
  double cost_s() const { return cost_s_; }

 private:
  RgbImage image_;
  FrameChange change_;
  bool cursor_on_ = false;  // in the image draw() made last
  double last_s_ = -std::numeric_limits<double>::infinity();
  double cost_s_ = 0;
  FrameBudget budget_;
};

}  // namespace morbi
