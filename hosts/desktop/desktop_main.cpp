/*
 * Runs a program's body and turns how it ended, by a return, a ProgramEnd or another exception,
 * into one exit status for the system.
 */
#include "hosts/desktop/desktop_main.h"

#include <exception>
#include <iostream>

#include "console/host.h"

namespace morbi {

int desktop_main(std::string_view program, int failed, const std::function<int()>& run) {
  try {
    return run();
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const std::exception& e) {
    std::cerr << program << ": " << e.what() << "\n";
  } catch (...) {
    std::cerr << program << ": unexpected failure\n";
  }
  return failed;
}

}  // namespace morbi
