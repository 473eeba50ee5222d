#include "platform/file_places.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "platform/files.h"
#include "platform/locked_replace.h"

namespace morbi::platform {
namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

fs::path user_data_dir(const PlaceInputs& in) {
  if (!in.xdg_data_home.empty() && fs::path(in.xdg_data_home).is_absolute())
    return fs::path(in.xdg_data_home) / "morbilantesca";
  if (!in.home.empty()) return fs::path(in.home) / ".local" / "share" / "morbilantesca";
  return {};
}

}  // namespace

FilePlaces game_file_places(const PlaceInputs& in) {
  FilePlaces places;
  places.picture_dirs = {in.current_dir};
  for (const fs::path& dir : {in.executable_dir, in.share_dir}) {
    if (!dir.empty() && dir != in.current_dir) places.picture_dirs.push_back(dir);
  }

  places.data_dir = in.current_dir;
  const bool portable = is_file(in.current_dir / in.board_file) || is_file(in.current_dir / in.marker_picture);
  const fs::path user_dir = user_data_dir(in);
  places.own_dir = user_dir;
  if (portable || user_dir.empty()) return places;

  std::error_code ec;
  fs::create_directories(user_dir, ec);
  if (ec) {
    std::cerr << "morbilantesca: cannot create the folder " << user_dir << " for the leaderboard (" << ec.message()
              << "); keeping it in the current folder\n";
    return places;
  }
  places.data_dir = user_dir;
  if (!fs::exists(user_dir / in.board_file, ec)) {
    // Seed the player's leaderboard with the shipped one, from wherever the pictures are.
    for (const fs::path& dir : places.picture_dirs) {
      if (is_file(dir / in.board_file)) {
        // Read by the same checks as every data file, and made exclusively in the folder as
        // checked: a link or another account's file in its place is never copied or written.
        const std::optional<std::string> initial = read_checked(dir / in.board_file, OpenRules{}, ec);
        if (initial) create_new(user_dir / in.board_file, *initial, std::nullopt, ec);
        if (ec)
          std::cerr << "morbilantesca: cannot copy the initial leaderboard to " << user_dir << " (" << ec.message()
                    << ")\n";
        break;
      }
    }
  }
  return places;
}

PlaceInputs this_process_place_inputs() {
  PlaceInputs in;
  std::error_code ec;
  in.current_dir = fs::current_path(ec);
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    in.executable_dir = exe.parent_path();
    // Installed as PREFIX/bin/morbilantesca with the pictures in PREFIX/share/morbilantesca,
    // whatever the prefix (/usr for the package, /usr/local or a home folder by hand).
    in.share_dir = in.executable_dir.parent_path() / "share" / "morbilantesca";
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) in.xdg_data_home = xdg;
  if (const char* home = std::getenv("HOME")) in.home = home;
  return in;
}

}  // namespace morbi::platform
