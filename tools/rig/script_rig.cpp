/*
 * Gives each rig a folder of its own: the folder is made first, the host's options point at it,
 * the console runs on that host and the program state on that console.
 */
#include "tools/rig/script_rig.h"

#include <unistd.h>

#include <atomic>

namespace morbi::test {

std::filesystem::path make_test_dir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("morbi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process may have had the same id, so anything left under this name goes first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

ScriptOptions rig_script_options(const RigOptions& o, const std::filesystem::path& dir) {
  ScriptOptions s;
  s.places = platform::FilePlaces{{dir, asset_dir()}, dir};
  s.keys = parse_key_script(o.keys);
  s.keys.insert(s.keys.end(), o.typed.begin(), o.typed.end());
  s.ahead = parse_key_script(o.ahead);
  s.clock = o.clock;
  s.keep_tones = true;
  return s;
}

std::filesystem::path asset_dir() { return MORBI_ASSET_DIR; }

std::string row_of(const Adapter& screen, int r) {
  const std::string dump = text_dump(screen);
  std::size_t start = 0;
  // Row 1 takes no step; row 3 steps past two newlines.
  for (int i = 1; i < r; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

Rig::Rig(const RigOptions& options)
    : dir_(make_test_dir()), host(rig_script_options(options, dir_)), con(host), p(con) {}

Rig::~Rig() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

}  // namespace morbi::test
