// How long the next frame may take: the most any recent frame took, each frame's cost fading
// by half every second, so one slow frame (the desktop busy, the machine loaded) keeps frames
// out of a wait's last moments for a while, and a frame never decides on the luck of the one
// before it. No SDL here, so it is tested on its own.
#pragma once

#include <algorithm>
#include <cmath>

namespace morbi {

class FrameBudget {
 public:
  static constexpr double kHalfLifeS = 1.0;
  /// Nothing starts drawing this close to the end of a timed wait, however cheap frames are.
  static constexpr double kMarginS = 0.002;

  /// A frame that ended at `now_s` took `cost_s`.
  void add(double cost_s, double now_s) {
    worst_s_ = std::max(expected_s(now_s), cost_s);
    at_s_ = now_s;
  }
  /// The cost to plan for at `now_s`.
  double expected_s(double now_s) const {
    if (worst_s_ <= 0) return 0;
    return worst_s_ * std::exp2(-std::max(0.0, now_s - at_s_) / kHalfLifeS);
  }
  /// Whether a frame started at `now_s`, which may also wait `refresh_s` for the display,
  /// ends before `deadline_s` with the margin to spare.
  bool fits(double now_s, double deadline_s, double refresh_s) const {
    return deadline_s - now_s > std::max(refresh_s, expected_s(now_s)) + kMarginS;
  }

 private:
  double worst_s_ = 0;
  double at_s_ = 0;
};

}  // namespace morbi
