// The class server: the browser game in its class mode, the standings for the projector, and the
// small JSON API that starts a game at a clock of its own and places the result its key record
// really gives, on the class board.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class/replay_check.h"

namespace morbi::classroom {

/// How much the server takes on: from one address, in open games, in a request, in threads.
struct ServerLimits {
  int per_address_per_minute = 60;  // starts, and results, each
  std::size_t max_sessions = 5000;
  std::int64_t session_lifetime_s = 4 * 3600;
  std::size_t max_body = 64 * 1024;  // a whole game's key record is a few KB
  int threads = 32;
};

struct ServerConfig {
  std::string bind = "0.0.0.0";
  int port = 8080;              // 0: any free port (tests)
  std::filesystem::path board;  // the leaderboard file
  std::string class_name;       // shown on the standings, UTF-8
  std::filesystem::path site;   // the built browser game (index.html, morbilantesca.js, .wasm); may be empty
  std::vector<std::filesystem::path> picture_dirs;  // where the replays' pictures are read from
  std::string secret;                               // for POST /api/reset
  std::string student_address;                      // the address printed for the students (standings, QR)
  ServerLimits limits;
  ReplayBounds bounds;
  std::optional<std::string> fixed_clock;  // every game at this clock instead of a random one (tests)
  bool bright_palette = false;             // every student's page starts in the bright palette
};

class ClassServer {
 public:
  /// Checks the board's place, makes or repairs the board, reads the open sessions and the
  /// pictures; throws std::runtime_error saying why the server cannot keep this board.
  explicit ClassServer(ServerConfig config);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;

  /// Binds the address; the port bound (useful with port 0); throws when it cannot.
  int bind();
  /// Serves until stop(); returns false when listening failed.
  bool serve();
  void stop();
  /// Whether serve() is listening.
  bool running() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The file beside the board that keeps the open sessions.
std::filesystem::path sessions_file_for(const std::filesystem::path& board);

}  // namespace morbi::classroom
