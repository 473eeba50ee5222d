// Reals to screen integers: rounding to the nearest for coordinates, indices and tone
// frequencies, floor where the program asks for it. Every such conversion goes through these,
// so one place decides how exact halves go.
#pragma once

#include <cmath>

namespace morbi {

/// The nearest integer; an exact half goes away from zero (2.5 → 3, −2.5 → −3).
inline int round_to_int(float value) { return static_cast<int>(std::lround(value)); }

/// The greatest integer not above the value (−0.5 → −1).
inline int floor_to_int(float value) { return static_cast<int>(std::floor(value)); }

}  // namespace morbi
