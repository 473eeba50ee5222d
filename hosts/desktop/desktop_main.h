// The last word of a desktop program's main(): the status its run gives, or, when the run throws,
// one line on stderr saying why and the program's failure status.
#pragma once

#include <functional>
#include <string_view>

namespace morbi {

/// Runs `run` and gives its status. A ProgramEnd that reaches here gives its own status; any other
/// exception gives `failed`, after "<program>: <what it says>" (or "unexpected failure") on stderr.
int desktop_main(std::string_view program, int failed, const std::function<int()>& run);

}  // namespace morbi
