// morbilantesca in a browser tab (built with emscripten; see web/).
//
// The pictures are embedded in the build under /game; the leaderboard lives in /board, which
// the page keeps in the browser's storage. When the game ends (its closing menu) or meets a
// fault, the page shows one line saying so.
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/program.h"
#include "app/program_state.h"
#include "console/console.h"
#include "console/web/web_host.h"
#include "platform/file_places.h"
#include "ranking/board.h"

extern "C" void morbi_page_ended(int status, const char* why);

namespace {

// The leaderboard folder is /board/morbilantesca, seeded from the shipped file as the desktop's
// data folder is; nothing is ever written under /game.
morbi::PlaceInputs page_places() {
  morbi::PlaceInputs in;
  in.current_dir = "/";
  in.executable_dir = "/game";
  in.xdg_data_home = "/board";
  in.board_file = morbi::kLeaderboardFile;
  in.marker_picture = morbi::kTitlePageFile;
  return in;
}

bool valid_clock(const std::string& c) {
  auto two = [&](std::size_t i, int below) {
    return c[i] >= '0' && c[i] <= '9' && c[i + 1] >= '0' && c[i + 1] <= '9' &&
           (c[i] - '0') * 10 + (c[i + 1] - '0') < below;
  };
  return c.size() == 8 && c[2] == ':' && c[5] == ':' && two(0, 24) && two(3, 60) && two(6, 60);
}

// The page passes its address's parameters as options ("?clock=10:20:30" as --clock 10:20:30).
// One that is not understood is reported on the page and the game plays without it.
std::optional<std::string> clock_option(int argc, char** argv) {
  std::optional<std::string> clock;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0;
    const std::string value = has_value ? argv[++i] : "";
    if (option == "--clock" && valid_clock(value)) {
      clock = value;
    } else if (option == "--clock") {
      std::cerr << "morbilantesca: ?clock=" << value << " is not a time HH:MM:SS; the computer's clock is used\n";
    } else {
      std::cerr << "morbilantesca: the parameter ?" << option.substr(2) << " is not known here and is left out\n";
    }
  }
  return clock;
}

int run(int argc, char** argv) {
  morbi::WebHost host(morbi::game_file_places(page_places()), clock_option(argc, argv));
  morbi::Console con(host);
  morbi::Program p(con);
  try {
    morbi::program_entry(p);
  } catch (const morbi::ProgramEnd& end) {
    return end.status;
  }
  throw std::runtime_error("the program returned without ending");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int status = run(argc, argv);
    morbi_page_ended(status, "");
    return status;
  } catch (const morbi::ProgramEnd& end) {
    morbi_page_ended(end.status, "");
    return end.status;
  } catch (const std::exception& e) {
    morbi_page_ended(1, e.what());
  } catch (...) {
    morbi_page_ended(1, "unexpected failure");
  }
  return 1;
}
