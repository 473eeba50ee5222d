// The lab's keys: a short line typed on its screens, and the single keys of its other screens.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"

namespace morbi::lab {

/// Reads a line of at most `longest` characters at row, col: Enter ends it, Backspace takes
/// the last character back, Esc wipes what was typed or, on an empty line, goes back (nullopt).
std::optional<std::string> read_lab_line(Console& con, int row, int col, std::size_t longest);

/// What a key pause of the lab asks for.
enum class LabKey { Next, Back, Replay, Leave, Export };
/// Waits for Enter, Esc, R or F (in either case); other keys are passed over. Replay and E (the
/// run's export) only when `replay` is allowed: after a comparison.
LabKey wait_lab_key(Console& con, bool replay = false);

}  // namespace morbi::lab
