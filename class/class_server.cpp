#include "class/class_server.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#include "class/address_qr.h"
#include "class/class_board.h"
#include "class/json_text.h"
#include "class/sessions.h"
#include "class/standings_page.h"
#include "console/cp437.h"

namespace morbi::classroom {
namespace fs = std::filesystem;

namespace {

// Pages say what may run in them: only this server's scripts, no frames, no forms, no plugins.
// The game's page keeps its styles inline and compiles its WebAssembly.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr const char* kGamePolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
constexpr std::size_t kMaxStandingsViewers = 16;  // each holds one of the server's threads
constexpr std::size_t kMaxAddressesTracked = 20000;

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::string points_json(float points) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, points);
  return ec == std::errc() ? std::string(text, end) : "0";
}

// The board's names as the screen shows them, trailing blanks left off.
std::string display_name(const std::string& cp437_name) {
  std::string utf8 = cp437_to_utf8(cp437_name);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

std::string board_json(const Leaderboard& board) {
  std::string out = "[";
  for (std::size_t i = 0; i < board.entries.size(); ++i) {
    if (i) out += ",";
    out += "{\"name\":" + json_string(display_name(board.entries[i].name)) +
           ",\"points\":" + points_json(board.entries[i].points) + "}";
  }
  return out + "]";
}

std::string error_json(const std::string& why) { return "{\"error\":" + json_string(why) + "}"; }

void answer(httplib::Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json, "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& why) { answer(res, status, error_json(why)); }

std::optional<std::string> read_whole(const fs::path& path, std::size_t cap) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bytes.resize(cap + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(cap + 1));
  if (in.bad() || static_cast<std::size_t>(in.gcount()) > cap) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Starts and results a minute, per address: a bucket that fills again at a steady pace.
class RateLimits {
 public:
  explicit RateLimits(int per_minute) : per_minute_(per_minute) {}
  bool allow(const std::string& address, const char* kind) {
    if (per_minute_ <= 0) return true;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(mutex_);
    if (buckets_.size() > kMaxAddressesTracked) buckets_.clear();  // an address storm: start counting afresh
    Bucket& b = buckets_[address + " " + kind];
    if (b.at == 0) {
      b.tokens = per_minute_;
      b.at = now;
    }
    b.tokens = std::min<double>(per_minute_, b.tokens + (now - b.at) * per_minute_ / 60.0);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  int per_minute_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

// The newest results, for the standings pages that listen (Server-Sent Events).
class ResultFeed {
 public:
  void publish(const std::string& data) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back({++last_, data});
      if (events_.size() > 64) events_.pop_front();
    }
    changed_.notify_all();
  }
  // Events after `seen`, waiting up to `wait` for one; `seen` moves on.
  std::vector<std::string> after(std::uint64_t& seen, std::chrono::seconds wait, const bool& stopping) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, wait, [&] { return last_ > seen || stopping; });
    std::vector<std::string> out;
    for (const Event& e : events_)
      if (e.number > seen) out.push_back(e.data);
    seen = last_;
    return out;
  }
  std::uint64_t last() {
    std::lock_guard lock(mutex_);
    return last_;
  }
  void wake_all() { changed_.notify_all(); }

  std::mutex viewers_mutex;
  std::size_t viewers = 0;

 private:
  struct Event {
    std::uint64_t number;
    std::string data;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  std::uint64_t last_ = 0;
};

}  // namespace

fs::path sessions_file_for(const fs::path& board) {
  fs::path file = board;
  file += ".class-sessions";
  return file;
}

struct ClassServer::State {
  explicit State(ServerConfig c)
      : config(std::move(c)),
        board(config.board),
        sessions(sessions_file_for(config.board), {config.max_sessions, config.session_lifetime_s}),
        pictures(config.picture_dirs),
        limits(config.per_address_per_minute) {}

  ServerConfig config;
  ClassBoard board;
  Sessions sessions;
  PictureShelf pictures;
  RateLimits limits;
  ResultFeed feed;
  httplib::Server http;
  bool stopping = false;
  std::optional<std::string> game_page;  // the built page, in its class mode
  std::string qr;

  void routes();
  void start(const httplib::Request& req, httplib::Response& res);
  void result(const httplib::Request& req, httplib::Response& res);
  void reset(const httplib::Request& req, httplib::Response& res);
  void events(httplib::Response& res);
  void site_file(const std::string& name, const char* type, httplib::Response& res);
};

ClassServer::ClassServer(ServerConfig config) {
  const std::string unsafe = unsafe_board_place(config.board);
  if (!unsafe.empty()) throw std::runtime_error("will not keep the class board there: " + unsafe);
  const std::string sessions_unsafe = unsafe_board_place(sessions_file_for(config.board));
  if (!sessions_unsafe.empty()) throw std::runtime_error("will not keep the open games there: " + sessions_unsafe);
  state_ = std::make_unique<State>(std::move(config));
  const std::string prepared = state_->board.prepare(local_stamp());
  if (!prepared.empty()) throw std::runtime_error("cannot keep the class board: " + prepared);
  const std::string loaded = state_->sessions.load(unix_now());
  if (!loaded.empty()) throw std::runtime_error("cannot read the open games: " + loaded);
  if (!state_->config.site.empty()) {
    // The page's script comes after the game's, so it can take the page into its class mode.
    std::optional<std::string> page = read_whole(state_->config.site / "index.html", 1 << 20);
    const std::string game_script = "<script src=\"morbilantesca.js\"></script>";
    if (page && page->find(game_script) != std::string::npos) {
      page->replace(page->find(game_script), game_script.size(),
                    game_script + "\n<script src=\"class_mode.js\"></script>");
      state_->game_page = std::move(page);
    }
  }
  state_->qr = qr_svg(state_->config.student_address);
  state_->routes();
}

ClassServer::~ClassServer() { stop(); }

int ClassServer::bind() {
  httplib::Server& http = state_->http;
  if (state_->config.port == 0) {
    const int port = http.bind_to_any_port(state_->config.bind);
    if (port <= 0) throw std::runtime_error("cannot listen on " + state_->config.bind);
    return port;
  }
  if (!http.bind_to_port(state_->config.bind, state_->config.port))
    throw std::runtime_error("cannot listen on " + state_->config.bind + " port " +
                             std::to_string(state_->config.port) + " (in use, or not this machine's address)");
  return state_->config.port;
}

bool ClassServer::serve() { return state_->http.listen_after_bind(); }

bool ClassServer::running() const { return state_->http.is_running(); }

void ClassServer::stop() {
  if (!state_) return;
  state_->stopping = true;
  state_->feed.wake_all();
  state_->http.stop();
}

void ClassServer::State::routes() {
  const int threads = config.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(config.max_body);
  // A client that stops sending for this long is let go: a slow one cannot hold a thread for long.
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(5);
  http.set_keep_alive_max_count(100);
  http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                            {"Referrer-Policy", "no-referrer"},
                            {"Cross-Origin-Opener-Policy", "same-origin"}});
  // Every answer says what may run in it; only the game's page allows its WebAssembly.
  http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.has_header("Content-Security-Policy")) res.set_header("Content-Security-Policy", kPagePolicy);
  });
  http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    const char* why = res.status == 404   ? "no such page"
                      : res.status == 413 ? "the request is larger than any game's record"
                      : res.status == 405 ? "not allowed here"
                                          : "bad request";
    refuse(res, res.status, why);
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    refuse(res, 500, "the server met a fault");
  });

  http.Get("/", [this](const httplib::Request&, httplib::Response& res) {
    if (!game_page) {
      res.set_content(no_game_page(config.class_name), "text/html; charset=utf-8");
      return;
    }
    res.set_header("Content-Security-Policy", kGamePolicy);
    res.set_content(*game_page, "text/html; charset=utf-8");
  });
  http.Get("/morbilantesca.js", [this](const httplib::Request&, httplib::Response& res) {
    site_file("morbilantesca.js", "text/javascript; charset=utf-8", res);
  });
  http.Get("/morbilantesca.wasm", [this](const httplib::Request&, httplib::Response& res) {
    site_file("morbilantesca.wasm", "application/wasm", res);
  });
  http.Get("/class_mode.js", [this](const httplib::Request&, httplib::Response& res) {
    site_file("class_mode.js", "text/javascript; charset=utf-8", res);
  });
  http.Get("/standings", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(standings_html(), "text/html; charset=utf-8");
  });
  http.Get("/standings.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(standings_js(), "text/javascript; charset=utf-8");
  });
  http.Get("/standings.css", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(standings_css(), "text/css; charset=utf-8");
  });
  http.Get("/qr.svg",
           [this](const httplib::Request&, httplib::Response& res) { res.set_content(qr, "image/svg+xml"); });
  http.Get("/api/board", [this](const httplib::Request&, httplib::Response& res) {
    const BoardState now = board.read();
    answer(res, 200,
           "{\"class\":" + json_string(config.class_name) + ",\"address\":" + json_string(config.student_address) +
               ",\"board\":" + board_json(now.board) + ",\"file\":" + json_string(now.bytes) + "}");
  });
  http.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
  http.Post("/api/start", [this](const httplib::Request& req, httplib::Response& res) { start(req, res); });
  http.Post("/api/result", [this](const httplib::Request& req, httplib::Response& res) { result(req, res); });
  http.Post("/api/reset", [this](const httplib::Request& req, httplib::Response& res) { reset(req, res); });
}

void ClassServer::State::site_file(const std::string& name, const char* type, httplib::Response& res) {
  if (config.site.empty()) return refuse(res, 404, "the browser game is not built beside this server");
  // Only these fixed names, read from the site folder: no part of an address becomes a path.
  std::optional<std::string> bytes = read_whole(config.site / name, 64 << 20);
  if (!bytes) return refuse(res, 404, "the browser game's " + name + " is missing");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(std::move(*bytes), type);
}

void ClassServer::State::start(const httplib::Request& req, httplib::Response& res) {
  if (!limits.allow(req.remote_addr, "start"))
    return refuse(res, 429, "too many games started from this address; wait a minute");
  std::string detail;
  const auto opened = sessions.open(unix_now(), detail, config.fixed_clock);
  if (!opened) return refuse(res, 503, detail.empty() ? "no game can be started now" : detail);
  const BoardState now = board.read();
  answer(res, 200,
         "{\"session\":" + json_string(opened->first) + ",\"clock\":" + json_string(opened->second.clock) +
             ",\"class\":" + json_string(config.class_name) + ",\"board\":" + board_json(now.board) +
             ",\"file\":" + json_string(now.bytes) + "}");
}

void ClassServer::State::result(const httplib::Request& req, httplib::Response& res) {
  if (!limits.allow(req.remote_addr, "result"))
    return refuse(res, 429, "too many results from this address; wait a minute");
  std::string error;
  const auto members = parse_string_object(req.body, error);
  if (!members) return refuse(res, 400, error);
  const auto id = members->find("session");
  const auto keys = members->find("keys");
  if (id == members->end() || keys == members->end() || members->size() != 2)
    return refuse(res, 400, "a result is {\"session\": \"…\", \"keys\": \"…\"}");
  std::string clock;
  switch (sessions.claim(id->second, unix_now(), clock)) {
    case Claim::Ok: break;
    case Claim::Unknown: return refuse(res, 404, "no such game: start one with POST /api/start");
    case Claim::Expired: return refuse(res, 410, "this game was started too long ago");
    case Claim::AlreadyPlaced: return refuse(res, 409, "this game's result is already on the board");
    case Claim::Busy: return refuse(res, 409, "this game's result is being placed now");
  }
  bool placed = false;
  try {
    const BoardState before = board.read();
    const ReplayVerdict verdict = replay_record(pictures, clock, keys->second, before.bytes, config.bounds);
    if (verdict.outcome == ReplayOutcome::BadKeys) {
      sessions.finish(id->second, false);
      return refuse(res, 400, verdict.detail);
    }
    if (verdict.outcome != ReplayOutcome::Placed) {
      sessions.finish(id->second, false);
      return refuse(res, 422, "the record places no result: " + verdict.detail);
    }
    const PlacedResult merged = board.place(verdict.result, local_stamp());
    if (!merged.ok) {
      sessions.finish(id->second, false);
      return refuse(res, 503, "the class board could not be written: " + merged.detail);
    }
    placed = true;
    sessions.finish(id->second, true);
    const std::string name = display_name(verdict.result.name);
    const std::string place = merged.place ? std::to_string(*merged.place) : "null";
    const std::string board_text = board_json(merged.now.board);
    feed.publish("{\"name\":" + json_string(name) + ",\"points\":" + points_json(verdict.result.points) +
                 ",\"place\":" + place + ",\"board\":" + board_text + "}");
    answer(res, 200,
           "{\"placed\":true,\"place\":" + place + ",\"name\":" + json_string(name) +
               ",\"points\":" + points_json(verdict.result.points) + ",\"board\":" + board_text +
               ",\"file\":" + json_string(merged.now.bytes) + "}");
  } catch (...) {
    if (!placed) sessions.finish(id->second, false);
    throw;
  }
}

void ClassServer::State::reset(const httplib::Request& req, httplib::Response& res) {
  if (!limits.allow(req.remote_addr, "reset"))
    return refuse(res, 429, "too many resets from this address; wait a minute");
  std::string error;
  const auto members = parse_string_object(req.body, error);
  if (!members) return refuse(res, 400, error);
  const auto secret = members->find("secret");
  if (secret == members->end() || !same_secret(secret->second, config.secret))
    return refuse(res, 403, "only the teacher's secret resets the class board");
  const std::string failed = board.reset(local_stamp());
  if (!failed.empty()) return refuse(res, 503, "the class board could not be reset: " + failed);
  const BoardState now = board.read();
  feed.publish("{\"reset\":true,\"board\":" + board_json(now.board) + "}");
  answer(res, 200, "{\"reset\":true,\"board\":" + board_json(now.board) + "}");
}

void ClassServer::State::events(httplib::Response& res) {
  {
    std::lock_guard lock(feed.viewers_mutex);
    if (feed.viewers >= kMaxStandingsViewers)
      return refuse(res, 503, "as many standings pages are open as the server feeds");
    ++feed.viewers;
  }
  res.set_header("Cache-Control", "no-store");
  auto seen = std::make_shared<std::uint64_t>(feed.last());
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, seen](std::size_t, httplib::DataSink& sink) {
        if (stopping) return false;
        const std::vector<std::string> news = feed.after(*seen, std::chrono::seconds(15), stopping);
        if (stopping) return false;
        std::string text;
        for (const std::string& data : news) text += "data: " + data + "\n\n";
        if (text.empty()) text = ": still here\n\n";  // keeps proxies and the page's watchdog content
        return sink.write(text.data(), text.size());
      },
      [this](bool) {
        std::lock_guard lock(feed.viewers_mutex);
        --feed.viewers;
      });
}

}  // namespace morbi::classroom
