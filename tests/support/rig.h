// A test rig: a script host, a console and the program state, with the picture files of the
// build and a fresh temporary folder for the leaderboard.
#pragma once

#include <filesystem>
#include <string>

#include "app/program_state.h"
#include "console/console.h"
#include "hosts/script/script_host.h"

namespace morbi::test {

struct RigOptions {
  std::string keys;   // key-script text, as for morbilantesca-replay --keys
  std::string ahead;  // keys in the buffer at start
  std::string clock = "12:00:00";
};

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
  /// Text row 1–25 of the screen as UTF-8 (see text_dump).
  std::string row(int r) const;
  int pixel(int x, int y) const { return con.adapter().pixel(x, y); }
};

/// The lines reported to the host since it held `from` of them, each ended by a line end.
std::string reports_since(const ScriptHost& host, std::size_t from);

/// The folder where the build put the pictures and sprites.
std::filesystem::path asset_dir();

}  // namespace morbi::test
