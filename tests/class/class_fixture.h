// A class server on 127.0.0.1 at a free port, on a board in a fresh private folder, with a
// client for it; and the replay runner's board for the same clock and keys, to compare with.
#pragma once

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <httplib.h>

#include "class/class_server.h"

namespace morbi::test {

std::string read_text(const std::filesystem::path& path);
void write_text_file(const std::filesystem::path& path, const std::string& bytes);
/// A golden case's file (tests/golden/CASE/NAME).
std::string golden(const std::string& name);

/// A private temporary folder, removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// The board file the replay runner leaves when it plays `keys` at `clock` from `board_before`.
std::string runner_board(const std::string& keys, const std::string& clock, const std::string& board_before);

class ClassServerRun {
 public:
  /// `tune` may change the configuration before the server starts.
  explicit ClassServerRun(const std::filesystem::path& board,
                          const std::function<void(classroom::ServerConfig&)>& tune = {});
  ~ClassServerRun();
  httplib::Client client() const;
  int port() const { return port_; }
  const classroom::ServerConfig& config() const { return config_; }
  /// Moves the server's clock on: a result sent now is timed as if its game had taken so long.
  void advance(std::int64_t seconds) { *offset_ += seconds; }

 private:
  classroom::ServerConfig config_;
  std::shared_ptr<std::atomic<std::int64_t>> offset_ = std::make_shared<std::atomic<std::int64_t>>(0);
  std::unique_ptr<classroom::ClassServer> server_;
  std::thread thread_;
  int port_ = 0;
};

/// A member of a flat JSON answer, as text: "\"abc\"" for a string, "12" for a number.
std::string member(const std::string& json, const std::string& name);
/// The string member's text without its quotes.
std::string string_member(const std::string& json, const std::string& name);

/// Longer than any game of the goldens takes on its clock, well within a game's lifetime.
inline constexpr std::int64_t kAGamesTime = 20 * 60;

/// When the last tone a golden game waits for ("MF" in its tones.txt) has ended, in seconds on
/// its clock: the game cannot reach its save sooner.
double last_waited_tone_end(const std::string& golden_case);

/// {"session": id, "keys": keys} as the page sends it.
std::string result_body(const std::string& session, const std::string& keys);

}  // namespace morbi::test
