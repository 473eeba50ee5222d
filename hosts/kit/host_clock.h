// What the real hosts (the window, the browser) share about time: the local clock as text and
// the text screen's blinking, so the game reads the same and blinks alike on each.
#pragma once

#include <cstdint>
#include <string>

#include "console/adapter.h"

namespace morbi {

/// The local date and time through strftime's format ("%H:%M:%S", "%Y%m%d-%H%M%S").
std::string local_time(const char* format);

/// The text cursor and characters with the blink bit blink on, then off, every half period.
class Blink {
 public:
  static constexpr double kHalfPeriodS = 0.27;
  /// Whether the picture changes with the blink phase: a visible cursor on the text screen, or
  /// a character with the blink bit (looked for once per change of the screen).
  bool blinks(const Adapter& screen);
  static bool on(double t);
  /// The next change of phase after t.
  static double next(double t);

 private:
  std::uint64_t scanned_generation_ = ~std::uint64_t{0};
  bool blink_attributes_ = false;
};

}  // namespace morbi
