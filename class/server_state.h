// The class server's inside, shared by its set-up (class_server.cpp) and its answers to the
// API (class_api.cpp): what it keeps, and how an answer is written.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include <httplib.h>

#include "class/class_board.h"
#include "class/class_server.h"
#include "class/http_message.h"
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
  httplib::Server http;
  std::optional<std::string> game_page;  // the built page, in its class mode
  std::string qr;

  /// Seconds since the epoch on the server's clock: the games' starts and results are timed by it.
  std::int64_t now() const { return config.clock ? config.clock() : unix_now(); }

  void routes();
  void site_file(const std::string& name, const char* type, Response& res);
  // The API, in class_api.cpp.
  void start(const Request& req, Response& res);
  void result(const Request& req, Response& res);
  void reset(const Request& req, Response& res);
  void events(httplib::Response& res);
};

}  // namespace morbi::classroom
