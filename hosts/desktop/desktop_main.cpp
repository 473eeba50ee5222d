/*
 * Turns each way a run can end into one exit status, with desktop_main supplying program_main a
 * callback that prints only when given a reason.
 */
#include "hosts/desktop/desktop_main.h"

#include <exception>
#include <iostream>

#include "console/host.h"

namespace morbi {

int program_main(int failed, const std::function<int()>& run,
                 const std::function<void(int status, std::string_view why)>& ended) {
  try {
    return run();
  } catch (const ProgramEnd& end) {
    ended(end.status, {});
    return end.status;
  } catch (const std::exception& e) {
    // An empty what() becomes fixed words, because desktop_main takes an empty reason as a quiet
    // end and prints nothing.
    ended(failed, *e.what() ? e.what() : "unexpected failure");
  } catch (...) {
    ended(failed, "unexpected failure");
  }
  return failed;
}

int desktop_main(std::string_view program, int failed, const std::function<int()>& run) {
  return program_main(failed, run, [program](int, std::string_view why) {
    if (!why.empty()) std::cerr << program << ": " << why << "\n";
  });
}

}  // namespace morbi
