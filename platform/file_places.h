// Where the game finds its pictures and keeps its leaderboard.
//
// Pictures and sprites: the current folder first, then the folder of the executable (a build
// tree or an unpacked archive), then the installed share folder. The leaderboard: the current
// folder when it holds a `graduor` or the pictures (a portable folder); otherwise the user's data
// folder ($XDG_DATA_HOME/morbilantesca, by default ~/.local/share/morbilantesca), which is
// created and seeded from the shipped initial file. The share folder is never written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace morbi::platform {

/// Where the desktop hosts look for the program's files. Pictures and sprites are looked for in
/// each folder of `picture_dirs` in turn; the leaderboard lives in `data_dir`.
struct FilePlaces {
  std::vector<std::filesystem::path> picture_dirs{"."};
  std::filesystem::path data_dir{"."};
  /// The player's own data folder, for results that could not be saved in a shared board;
  /// empty when there is none. It may be data_dir itself.
  std::filesystem::path own_dir{};
};

struct PlaceInputs {
  std::string board_file;      // the leaderboard's file name
  std::string marker_picture;  // a picture whose presence marks a folder of the game's own
  std::filesystem::path current_dir;
  std::filesystem::path executable_dir;
  std::filesystem::path share_dir;  // the installed share/morbilantesca
  std::string xdg_data_home;        // $XDG_DATA_HOME, may be empty
  std::string home;                 // $HOME, may be empty
};

/// The places for the window game; may create the user's data folder and copy the initial
/// leaderboard into it. Problems are reported on stderr and fall back to the current folder.
FilePlaces game_file_places(const PlaceInputs& inputs);

/// The inputs from this process: current folder, /proc/self/exe (and PREFIX/share/morbilantesca
/// beside its bin/), and the environment; the file names are the caller's.
PlaceInputs this_process_place_inputs();

}  // namespace morbi::platform
