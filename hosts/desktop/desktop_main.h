// The last word of a program's main(): the status its run gives, or, when the run throws, what
// ended it said once and the program's failure status.
#pragma once

#include <functional>
#include <string_view>

namespace morbi {

/// Runs `run` and gives its status. A ProgramEnd that reaches here gives its own status and
/// `ended` hears it with no reason; any other exception gives `failed`, and `ended` hears that
/// with what the exception says (or "unexpected failure").
int program_main(int failed, const std::function<int()>& run,
                 const std::function<void(int status, std::string_view why)>& ended);

/// The same for a program started from a terminal: a fault is one line on stderr,
/// "<program>: <why>".
int desktop_main(std::string_view program, int failed, const std::function<int()>& run);

}  // namespace morbi
