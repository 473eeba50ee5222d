// A test rig for the game's routines: keys given exactly as the program receives them (one
// CP437 character, or code 0 and a scan code), a tick hook for frame-by-frame snapshots of a
// run, and a fresh temporary folder as the program's current folder.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/program_state.h"
#include "console/console.h"
#include "hosts/script/script_host.h"
#include "tests/support/rig.h"

namespace morbi::test {

inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";

/// The keys of a typed text, one a character, followed by Enter.
inline std::vector<std::string> line_keys(std::string_view text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  keys.push_back(kEnter);
  return keys;
}

inline void append(std::vector<std::string>& keys, const std::vector<std::string>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

/// A script host that tells the test at every tick of a run, the moment a frame is complete.
class TickingHost : public ScriptHost {
 public:
  using ScriptHost::ScriptHost;
  std::function<void()> on_tick;

  void schedule_tone(const ToneEvent& tone) override {
    ScriptHost::schedule_tone(tone);
    if (tone.frequency_hz == 300 && tone.duration_ticks < 0.5 && on_tick) on_tick();
  }
};

inline std::filesystem::path fresh_game_dir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("morbi-game-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline ScriptOptions keyed_options(std::vector<std::string> keys, std::string clock, const std::filesystem::path& dir) {
  ScriptOptions o;
  o.places = platform::FilePlaces{{dir, asset_dir()}, dir};
  o.keys = std::move(keys);
  o.clock = std::move(clock);
  return o;
}

class KeyedRig {
  std::filesystem::path dir_;  // first: the console's places are made from it

 public:
  explicit KeyedRig(std::vector<std::string> keys = {}, std::string clock = "12:00:00")
      : dir_(fresh_game_dir()), host(keyed_options(std::move(keys), std::move(clock), dir_)), con(host), p(con) {}
  ~KeyedRig() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  KeyedRig(const KeyedRig&) = delete;
  KeyedRig& operator=(const KeyedRig&) = delete;

  TickingHost host;
  Console con;
  Program p;

  const std::filesystem::path& dir() const { return dir_; }
  /// Text row 1–25 as UTF-8, as wide as the screen.
  std::string row(int r) const { return row_of(con.adapter(), r); }

  static std::string row_of(const Adapter& screen, int r) {
    const std::string dump = text_dump(screen);
    std::size_t start = 0;
    for (int i = 1; i < r; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
  }
};

/// The text padded with blanks to the screen's width, as a whole row reads.
inline std::string full_row(std::string_view utf8, std::size_t width = 40) {
  std::size_t characters = 0;
  for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80 ? 1 : 0;
  std::string row(utf8);
  if (characters < width) row.append(width - characters, ' ');
  return row;
}

}  // namespace morbi::test
