// The class server's inside, shared by its set-up (class_server.cpp) and its answers to the
// API (class_api.cpp): what it keeps, and how an answer is written.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "class/board_keeping.h"
#include "class/class_board.h"
#include "class/class_server.h"
#include "class/http_message.h"
#include "class/http_transport.h"
#include "class/rate_limits.h"
#include "class/result_feed.h"
#include "class/results_journal.h"
#include "class/sessions.h"

namespace morbi::classroom {

/// A board file: twenty lines of a name and points each, with room to spare.
inline constexpr std::size_t kLargestBoardFile = 16 * 1024;

/// Seconds since the epoch on the system's clock.
inline std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

/// A JSON answer, never cached.
void answer(Response& res, int status, const std::string& json);
/// A refusal: {"error": why} with its status.
void refuse(Response& res, int status, const std::string& why);
/// A game's result as the pages read it: "name", "points", "place" (null off the board),
/// "game", as members of an object the caller writes round them.
std::string result_members(const JournalRow& row);

/// Who is in the class now: the pages that joined, the games begun and not yet sent.
class ClassPresence {
 public:
  /// A game begun `now`; `joined`: by a page (or window) that just joined, not a game that
  /// follows another of the same run.
  void begun(const std::string& id, std::int64_t now, bool joined);
  /// A game whose result was taken.
  void ended(const std::string& id);
  /// The class begins again (the board reset).
  void clear();
  struct Counts {
    std::size_t joined = 0;
    std::size_t playing = 0;
  };
  /// Games begun longer ago than any game takes are no longer counted as played.
  Counts counts(std::int64_t now);

 private:
  std::mutex mutex_;
  std::size_t joined_ = 0;
  std::map<std::string, std::int64_t> playing_;  // id → begun
};

struct ClassServer::State {
  explicit State(ServerConfig c);

  ServerConfig config;
  std::unique_ptr<BoardKeeping> keeping;  // the board, the placed games, the journal
  Sessions sessions;
  PictureShelf pictures;
  RateLimits rates;
  ResultFeed feed;
  ClassPresence presence;
  std::atomic<bool> counts_changed{false};  // a start since the counts were last sent
  std::unique_ptr<HttpTransport> transport;
  std::vector<std::string> hosts;        // the Host headers answered: the addresses printed, with their port
  std::vector<std::string> https_hosts;  // those of the class's https address (--address https://…)
  std::string https_origin;              // its pages' Origin, "https://NAME[:PORT]"; "" without one
  std::optional<std::string> game_page;  // the built page, in its class mode
  // The game's script, WebAssembly and class mode, read once: every student's copy is the same bytes.
  std::map<std::string, std::shared_ptr<const std::string>> site_files;
  std::string qr;

  /// Seconds since the epoch on the server's clock: the games' starts and results are timed by it.
  std::int64_t now() const { return config.clock ? config.clock() : unix_now(); }

  /// Every request: its Host and, for a post, its type and Origin checked, then its route.
  void route(const Request& req, Response& res);
  /// The API's routes; false when the request is for none of them.
  bool api(const Request& req, Response& res);
  void answer_hosts(int port);
  void site_file(const std::string& name, const char* type, Response& res);
  // The API, in class_api.cpp.
  void start(const Request& req, Response& res);
  void result(const Request& req, Response& res);
  void reset(const Request& req, Response& res);
  void events(const Request& req, Response& res);
  // The class as the projector and the teacher see it, in class_view.cpp.
  /// {"joined", "playing", "finished", "kinds": [{"kind", "right", "wrong"}…]}.
  std::string counts_json();
  /// The newest results since the last reset, oldest first.
  std::string newest_json();
  void send_counts_if_changed();
  /// A placing or reset the keeping heard of, for every standings page.
  void tell(const KeptNews& news);
  void teacher(const Request& req, Response& res);
  void teacher_journal(const Request& req, Response& res);
  void teacher_board(const Request& req, Response& res);
  /// Whether the request carries the teacher's secret; otherwise refused (and counted).
  bool teacher_admitted(const Request& req, Response& res);
};

}  // namespace morbi::classroom
