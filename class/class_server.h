// The class server: the browser game in its class mode, the standings for the projector, and the
// small JSON API that starts a game at a clock of its own and places the result its key record
// really gives, on the class board.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class/http_transport.h"
#include "class/replay_check.h"

namespace morbi::classroom {

/// How much the server takes on: from one address, in placed games, in a request, in threads.
struct ServerLimits {
  int per_address_per_minute = 60;     // starts, and results, each
  std::size_t max_placed = 1'000'000;  // games placed and not yet expired (a few dozen bytes each)
  std::int64_t session_lifetime_s = 4 * 3600;
  std::size_t max_body = 64 * 1024;                 // a whole game's key record is a few KB
  int threads = 32;                                 // that run the routes (replays); connections cost none
  std::size_t max_viewers = 4000;                   // standings pages listening at once
  std::size_t max_journal = std::size_t{32} << 20;  // the results journal's bytes: some 100,000 games
  // Deadlines, connections in all and per address; its body cap and workers are the two above.
  TransportLimits transport;
};

struct ServerConfig {
  std::string bind = "0.0.0.0";
  int port = 8080;              // 0: any free port (tests)
  std::filesystem::path board;  // the leaderboard file (with a store: where its key and secret are kept)
  // The class's database (a libpq connection string); empty: the class is kept in the files
  // beside the board.
  std::string store;
  // The signing key's file, for servers that share a class; none: "<board>.class-key".
  std::optional<std::filesystem::path> key_file;
  // A board file the database takes as its board at start (a new epoch); only with a store.
  std::optional<std::filesystem::path> import_board;
  std::string class_name;      // shown on the standings, UTF-8
  std::filesystem::path site;  // the built browser game (index.html, morbilantesca.js, .wasm); may be empty
  std::vector<std::filesystem::path> picture_dirs;  // where the replays' pictures are read from
  std::string secret;                               // for POST /api/reset
  std::string student_address;                      // the address printed for the students (standings, QR)
  ServerLimits limits;
  ReplayBounds bounds;
  std::optional<std::string> fixed_clock;  // every game at this clock instead of a random one (tests)
  // Seconds since the epoch that games are timed by; none: the system's clock. Tests advance
  // one of their own instead of waiting out a game's time.
  std::function<std::int64_t()> clock;
  // The teacher says the board's folder is shared on purpose: a folder or a board its group may
  // write is then taken, and the board's mode is left as it is.
  bool shared_folder = false;
  bool bright_palette = false;  // every student's page starts in the bright palette
};

class ClassServer {
 public:
  /// Checks the board's place, makes or repairs the board, reads the open sessions and the
  /// pictures; throws std::runtime_error saying why the server cannot keep this board.
  explicit ClassServer(ServerConfig config);
  ~ClassServer();
  ClassServer(const ClassServer&) = delete;
  ClassServer& operator=(const ClassServer&) = delete;

  /// What of the browser game the server could not read, for the teacher's terminal; empty when
  /// the whole game is there to serve.
  std::string browser_game_missing() const;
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

}  // namespace morbi::classroom
