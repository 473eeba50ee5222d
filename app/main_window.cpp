// morbilantesca: the game in a desktop window.
//
// Exit status 0 when the game ends (from its closing menu, by closing the window or by Ctrl+C),
// 1 when it cannot start or meets a fault, with one line on stderr saying why.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "console/file_places.h"
#include "console/sdl/sdl_host.h"

namespace {

// The pictures are looked for in the current folder, beside the executable, in the share folder
// beside its bin/, and last in the share folder of the prefix it was built for.
morbi::FilePlaces window_file_places() {
  morbi::FilePlaces places = morbi::game_file_places(morbi::this_process_place_inputs());
#ifdef MORBI_INSTALLED_SHARE_DIR
  const std::filesystem::path installed{MORBI_INSTALLED_SHARE_DIR};
  if (std::find(places.picture_dirs.begin(), places.picture_dirs.end(), installed) == places.picture_dirs.end())
    places.picture_dirs.push_back(installed);
#endif
  return places;
}

int run() {
  morbi::SdlHost host;
  morbi::Console con(host, window_file_places());
  morbi::Program p(con);
  try {
    morbi::program_entry(p);
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  }
  std::cerr << "morbilantesca: the program returned without ending\n";
  return 1;
}

}  // namespace

int main() {
  try {
    return run();
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  } catch (const std::exception& e) {
    std::cerr << "morbilantesca: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "morbilantesca: unexpected failure\n";
  }
  return 1;
}
