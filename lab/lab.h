// The observer laboratory: the class picks what is measured, sees whether the whole state can be
// told from it, chooses how fast the estimator's error dies away, and watches the real and the
// rebuilt pendulum side by side. Reached only by the program's --lab option.
#pragma once

#include "console/console.h"

namespace morbi {

/// The lab's screens from the menu of outputs until the student leaves (F, or Esc on the menu).
/// Returns with the graphics screen as the last screen left it.
void run_observer_lab(Console& con);

}  // namespace morbi
