// morbilantesca: the game in a desktop window.
//
// Exit status 0 when the game ends (from its closing menu, by closing the window or by Ctrl+C),
// 1 when it cannot start or meets a fault, with one line on stderr saying why.
#include <exception>
#include <filesystem>
#include <iostream>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "console/sdl/sdl_host.h"
#include "platform/file_places.h"

namespace {

// The places are those of platform/file_places.h: current folder, beside the executable, the
// share folder beside its bin/; the leaderboard in a portable folder or the user's data folder.
int run() {
  morbi::PlaceInputs inputs = morbi::this_process_place_inputs();
  inputs.board_file = morbi::kLeaderboardFile;
  inputs.marker_picture = morbi::kTitlePageFile;
  morbi::SdlHost host(morbi::game_file_places(inputs));
  morbi::Console con(host);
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
