/*
 * Builds the console and the program's state on the stack and runs the program until a ProgramEnd
 * unwinds it; the leave hook fires last, from a destructor, while that state still exists.
 */
#include "app/program_run.h"

#include <stdexcept>

#include "app/program.h"

namespace morbi {

int run_program(Host& host, const ProgramRun& run) {
  Console con(host);
  Program p(con);
  p.start = run.start;
  struct LeaveHook {
    const ProgramRun& run;
    Program& p;
    ~LeaveHook() {
      if (run.on_leave) run.on_leave(p);
    }
  } leave{run, p};
  if (run.on_start) run.on_start(p);
  int status = 0;
  try {
    program_entry(p);
    throw std::runtime_error("the program returned without ending");
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  if (run.on_end) run.on_end(p, status);
  return status;
}

}  // namespace morbi
