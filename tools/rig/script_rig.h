// The script rig: a script host, a console and the program state, with the picture files of the
// build and a fresh temporary folder as the program's current folder (and the leaderboard's);
// the tests and the benchmarks run the program on it. They look at the screen through the script
// host's hooks: on_input_wait at every wait for a key, on_time_wait at every wait for time (each
// step of the pendulum's scene among them).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "console/console.h"
#include "hosts/script/script_host.h"

namespace morbi::test {

struct RigOptions {
  std::string keys{};  // key-script text, as for morbilantesca-replay --keys
  // Keys exactly as the program receives them (one CP437 character, or code 0 and a scan
  // code), delivered after those of `keys`.
  std::vector<std::string> typed{};
  std::string ahead{};  // keys in the buffer at start
  std::string clock = "12:00:00";
};

/// A fresh, empty temporary folder of this process.
std::filesystem::path make_test_dir();

/// The script host's options for a rig whose current folder is `dir`.
ScriptOptions rig_script_options(const RigOptions& options, const std::filesystem::path& dir);

/// Text row 1–25 of the screen as UTF-8, as wide as the screen (see text_dump).
std::string row_of(const Adapter& screen, int r);

class Rig {
  std::filesystem::path dir_;  // first: the console's places are made from it

 public:
  explicit Rig(const RigOptions& options = {});
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  ScriptHost host;
  Console con;
  Program p;

  /// The temporary folder that is the program's current folder (removed by the destructor).
  const std::filesystem::path& dir() const { return dir_; }
  /// Text row 1–25 of the screen as UTF-8.
  std::string row(int r) const { return row_of(con.adapter(), r); }
  int pixel(int x, int y) const { return con.adapter().pixel(x, y); }
};

/// The folder where the build put the pictures and sprites.
std::filesystem::path asset_dir();

}  // namespace morbi::test
