// Amounts of lire in a caption's words: the one way every caption writes a stake, the winnings
// or a result, so that no caption shows a float in exponent form or a misleading 0.
#pragma once

#include <string>

#include "caption/words.h"

namespace morbi::cues {

/// An amount of lire with its unit: to the cent at most, no trailing zeros, never in exponent
/// form, a minus when negative ("2500.5 lire", "-0.5 lire", "1 lira"). An amount that is not 0
/// but rounds to no cent is said to be under a cent, or just below 0.
std::string lire(const Words& words, float amount);

/// An amount a result screen shows in its whole-lire field: as lire() writes it, with the
/// screen's figure beside it where the two differ ("19501.5 lire (shown as 19502)"); less than
/// half a lira, which the field shows as 0, is said to be so.
std::string screen_lire(const Words& words, float amount);

}  // namespace morbi::cues
