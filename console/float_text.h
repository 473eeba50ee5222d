// Floats as decimal text and back, the same on every standard library: the leaderboard's points
// and the numbers of item files must read and write to the same bits on the desktop and in the
// browser, whose library lacks the floating-point forms of <charconv>.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morbi {

/// The float nearest to an unsigned decimal ("12", ".5", "1e-3", already checked for its form);
/// nothing when it is too large for a float. A value too small to tell from zero reads as zero.
std::optional<float> float_from_decimal(std::string_view digits);

/// A finite float in fixed notation with the fewest significant digits that read back as the
/// same float ("0.1", "-2.5", "0.000015"); whole values as all their digits ("16777216").
std::string float_to_fixed(float value);

}  // namespace morbi
