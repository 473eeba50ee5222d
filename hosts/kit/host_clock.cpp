/*
 * Reads the local clock as text and works out from the screen and the time whether a picture
 * blinks, and in which phase.
 */
#include "hosts/kit/host_clock.h"

#include <cmath>
#include <ctime>

namespace morbi {

std::string local_time(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

bool Blink::blinks(const Adapter& screen) {
  if (screen.mode != ScreenMode::Text) return false;
  if (screen.cursor_visible) return true;
  if (screen.generation != scanned_generation_) {
    scanned_generation_ = screen.generation;
    blink_attributes_ = false;
    const std::size_t cells = static_cast<std::size_t>(kTextRows * (screen.columns == 80 ? 80 : 40));
    for (std::size_t i = 0; i < cells && !blink_attributes_; ++i)
      blink_attributes_ = (screen.text[2 * i + 1] & 0x80) != 0;
  }
  return blink_attributes_;
}

// Phases count from time zero, even ones on: at t = 0.30 the floor of 0.30 / 0.27 is 1, so the
// phase is off, and next gives 0.54.
bool Blink::on(double t) { return static_cast<long long>(std::floor(t / kHalfPeriodS)) % 2 == 0; }

double Blink::next(double t) { return (std::floor(t / kHalfPeriodS) + 1) * kHalfPeriodS; }

}  // namespace morbi
