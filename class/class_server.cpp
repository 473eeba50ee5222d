// The class server's set-up: the board's place checked, the open games read, the game's page
// taken into its class mode, and the routes with the policies every answer carries.
#include "class/class_server.h"

#include <fstream>
#include <functional>
#include <stdexcept>

#include "class/address_qr.h"
#include "class/board_json.h"
#include "class/server_state.h"
#include "class/standings_page.h"
#include "wire/json_text.h"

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

// The game's page is a few kilobytes; its script and WebAssembly some megabytes.
constexpr std::size_t kLargestGamePage = std::size_t{1} << 20;
constexpr std::size_t kLargestSiteFile = std::size_t{64} << 20;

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

}  // namespace

// The transport's request as the routes read it, and their answer back into the transport's.
Request from_transport(const httplib::Request& in) {
  Request out;
  out.method = in.method;
  out.path = in.path;
  const std::size_t query = in.target.find('?');
  if (query != std::string::npos) out.query = in.target.substr(query + 1);
  for (const auto& [name, value] : in.headers) out.headers.emplace_back(name, value);
  out.body = in.body;
  out.remote_addr = in.remote_addr;
  return out;
}

void to_transport(Response&& in, httplib::Response& out) {
  out.status = in.status;
  for (auto& [name, value] : in.headers) out.set_header(name, value);
  if (!in.content_type.empty() || !in.body.empty()) out.set_content(std::move(in.body), in.content_type);
}

void answer(Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json, "application/json; charset=utf-8");
}

void refuse(Response& res, int status, const std::string& why) { answer(res, status, error_json(why)); }

ClassServer::State::State(ServerConfig c)
    : config(std::move(c)),
      board(config.board),
      sessions(config.board, {config.limits.session_lifetime_s, config.limits.max_placed}),
      pictures(config.picture_dirs),
      rates(config.limits.per_address_per_minute),
      feed(kMaxStandingsViewers) {}

ClassServer::ClassServer(ServerConfig config) {
  const std::string unsafe = unsafe_board_place(config.board, config.shared_folder);
  if (!unsafe.empty()) throw std::runtime_error("will not keep the class board there: " + unsafe);
  state_ = std::make_unique<State>(std::move(config));
  const std::string prepared = state_->board.prepare(local_stamp(), !state_->config.shared_folder);
  if (!prepared.empty()) throw std::runtime_error("cannot keep the class board: " + prepared);
  const std::string loaded = state_->sessions.load(state_->now());
  if (!loaded.empty()) throw std::runtime_error("cannot keep the placed games: " + loaded);
  if (!state_->config.site.empty()) {
    // The page's script comes after the game's, so it can take the page into its class mode.
    std::optional<std::string> page = read_whole(state_->config.site / "index.html", kLargestGamePage);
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
  state_->feed.close();
  state_->http.stop();
}

void ClassServer::State::routes() {
  const int threads = config.limits.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  http.set_payload_max_length(config.limits.max_body);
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
    Response ours;
    refuse(ours, res.status, why);
    to_transport(std::move(ours), res);
  });
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Response ours;
    refuse(ours, 500, "the server met a fault");
    to_transport(std::move(ours), res);
  });

  using Route = std::function<void(const Request&, Response&)>;
  const auto route = [](Route handler) {
    return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
      Response ours;
      handler(from_transport(req), ours);
      to_transport(std::move(ours), res);
    };
  };
  http.Get("/", route([this](const Request&, Response& res) {
             if (!game_page) {
               res.set_content(no_game_page(config.class_name), "text/html; charset=utf-8");
               return;
             }
             res.set_header("Content-Security-Policy", kGamePolicy);
             res.set_content(*game_page, "text/html; charset=utf-8");
           }));
  http.Get("/morbilantesca.js", route([this](const Request&, Response& res) {
             site_file("morbilantesca.js", "text/javascript; charset=utf-8", res);
           }));
  http.Get("/morbilantesca.wasm",
           route([this](const Request&, Response& res) { site_file("morbilantesca.wasm", "application/wasm", res); }));
  http.Get("/class_mode.js", route([this](const Request&, Response& res) {
             site_file("class_mode.js", "text/javascript; charset=utf-8", res);
           }));
  http.Get("/standings",
           route([](const Request&, Response& res) { res.set_content(standings_html(), "text/html; charset=utf-8"); }));
  http.Get("/standings.js", route([](const Request&, Response& res) {
             res.set_content(standings_js(), "text/javascript; charset=utf-8");
           }));
  http.Get("/standings.css",
           route([](const Request&, Response& res) { res.set_content(standings_css(), "text/css; charset=utf-8"); }));
  http.Get("/qr.svg", route([this](const Request&, Response& res) { res.set_content(qr, "image/svg+xml"); }));
  http.Get("/api/board", route([this](const Request&, Response& res) {
             const BoardState now = board.read();
             answer(res, 200,
                    "{\"class\":" + json_string(config.class_name) +
                        ",\"address\":" + json_string(config.student_address) + ",\"board\":" + board_json(now.board) +
                        ",\"file\":" + json_string(now.bytes) + "}");
           }));
  http.Get("/api/events", [this](const httplib::Request&, httplib::Response& res) { events(res); });
  http.Post("/api/start", route([this](const Request& req, Response& res) { start(req, res); }));
  http.Post("/api/result", route([this](const Request& req, Response& res) { result(req, res); }));
  http.Post("/api/reset", route([this](const Request& req, Response& res) { reset(req, res); }));
}

void ClassServer::State::site_file(const std::string& name, const char* type, Response& res) {
  if (config.site.empty()) return refuse(res, 404, "the browser game is not built beside this server");
  // Only these fixed names, read from the site folder: no part of an address becomes a path.
  std::optional<std::string> bytes = read_whole(config.site / name, kLargestSiteFile);
  if (!bytes) return refuse(res, 404, "the browser game's " + name + " is missing");
  res.set_header("Cache-Control", "no-cache");
  res.set_content(std::move(*bytes), type);
}

}  // namespace morbi::classroom
