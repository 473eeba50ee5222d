// One run of the program on a host, as every entry point starts it: the window, the page, the
// replay runner and the class server's replays. The console and the program's state are made
// here, the program runs until it ends itself, and each entry point hooks in only where its host
// differs (a save on the host's own schedule, results kept however the run is left).
#pragma once

#include <functional>

#include "app/program_state.h"
#include "console/host.h"

namespace morbi {

struct ProgramRun {
  StartChoices start;
  /// The program's state is made, before its first screen.
  std::function<void(Program&)> on_start;
  /// The program ended itself (its closing menu, the window closed), with its exit status.
  std::function<void(Program&, int status)> on_end;
  /// However the program is left: its end, an exception of the host's, a fault. It must not
  /// throw.
  std::function<void(Program&)> on_leave;
};

/// Runs the program on `host` and gives its exit status when it ends itself. Anything else the
/// host or the program throws goes on to the caller (after on_leave); a program that returned
/// without ending is a std::runtime_error.
int run_program(Host& host, const ProgramRun& run);

}  // namespace morbi
