// The observer laboratory: the class picks what is measured, sees whether the whole state can be
// told from it, chooses how fast the estimator's error dies away, and watches the real and the
// rebuilt pendulum side by side. Reached only by the program's --lab option.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace morbi {

/// What F does in the lab: asks before leaving it (the window's way), or goes back to its menu of
/// outputs (the page's, where leaving would end the page).
enum class LabF : std::uint8_t { AsksToLeave, BackToMenu };

/// The lab's screens from the first until the student leaves (F, or Esc on the first menu, then
/// Enter). Returns with the graphics screen as the last screen left it.
void run_observer_lab(Console& con, LabF f = LabF::AsksToLeave);

}  // namespace morbi
