// The class server's inside, shared by its set-up (class_server.cpp) and its answers to the
// API (class_api.cpp): what it keeps, and how an answer is written.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "class/class_board.h"
#include "class/class_server.h"
#include "class/http_message.h"
#include "class/http_transport.h"
#include "class/rate_limits.h"
#include "class/result_feed.h"
#include "class/sessions.h"

namespace morbi::classroom {

/// Seconds since the epoch on the system's clock.
inline std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

/// A JSON answer, never cached.
void answer(Response& res, int status, const std::string& json);
/// A refusal: {"error": why} with its status.
void refuse(Response& res, int status, const std::string& why);

struct ClassServer::State {
  explicit State(ServerConfig c);

  ServerConfig config;
  ClassBoard board;
  Sessions sessions;
  PictureShelf pictures;
  RateLimits rates;
  ResultFeed feed;
  std::unique_ptr<HttpTransport> transport;
  std::vector<std::string> hosts;        // the Host headers answered: the addresses printed, with their port
  std::optional<std::string> game_page;  // the built page, in its class mode
  // The game's script, WebAssembly and class mode, read once: every student's copy is the same bytes.
  std::map<std::string, std::shared_ptr<const std::string>> site_files;
  std::string qr;

  /// Seconds since the epoch on the server's clock: the games' starts and results are timed by it.
  std::int64_t now() const { return config.clock ? config.clock() : unix_now(); }

  /// Every request: its Host and, for a post, its type and Origin checked, then its route.
  void route(const Request& req, Response& res);
  void answer_hosts(int port);
  void site_file(const std::string& name, const char* type, Response& res);
  // The API, in class_api.cpp.
  void start(const Request& req, Response& res);
  void result(const Request& req, Response& res);
  void reset(const Request& req, Response& res);
  void events(const Request& req, Response& res);
};

}  // namespace morbi::classroom
