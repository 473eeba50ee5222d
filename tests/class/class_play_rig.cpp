/*
 * Runs the program over a given host until it returns or throws its end, and finds kept results by
 * file name.
 */
#include "tests/class/class_play_rig.h"

#include <system_error>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "hosts/script/script_host.h"

namespace morbi::test {

std::string play_with_class(classroom::ClassPlayHost& host) {
  Console con(host);
  // Built outside the try block, so its leaderboard can still be read after an exception ends the
  // play.
  Program p(con);
  try {
    program_entry(p);
  } catch (const ScriptExhausted&) {
  } catch (const ProgramEnd&) {}
  return p.leaderboard.file_warning;
}

std::vector<std::filesystem::path> kept_class_results(const std::filesystem::path& dir) {
  const std::string prefix = std::string(classroom::kKeptClassResults) + ".unsaved-";
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty list instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

}  // namespace morbi::test
