// The class server's set-up: the board's place checked, the open games read, the game's page
// taken into its class mode, and the routes with the policies every answer carries.
#include "class/class_server.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "class/address_qr.h"
#include "class/board_json.h"
#include "class/server_state.h"
#include "class/standings_page.h"
#include "platform/files.h"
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
// A standings page hears at least this often, news or not, so it knows the server is there.
constexpr std::chrono::seconds kStandingsHeartbeat{15};
constexpr std::chrono::seconds kCountsEvery{1};

// The game's page is a few kilobytes; its script and WebAssembly some megabytes.
constexpr std::size_t kLargestGamePage = std::size_t{1} << 20;
// 64 MiB. read_whole reserves the cap in full before reading, so raising this raises the memory
// each request for a site file takes, however small the file is.
constexpr std::size_t kLargestSiteFile = std::size_t{64} << 20;

// A file the teacher named or installed, read whole: opened by the platform's rules (no link of
// another account's followed, no pipe waited on, a regular file of this account's or root's),
// at most `cap` bytes. None when it is missing or refused; `why` then says which.
std::optional<std::string> read_whole(const fs::path& path, std::size_t cap, std::string* why = nullptr) {
  platform::OpenRules rules;
  rules.largest = cap;
  std::error_code ec;
  std::optional<std::string> bytes = platform::read_checked(path, rules, ec);
  if (!bytes && why) *why = ec ? ec.message() : "there is no such file";
  return bytes;
}

}  // namespace

void answer(Response& res, int status, const std::string& json) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(json, "application/json; charset=utf-8");
}

void refuse(Response& res, int status, const std::string& why) { answer(res, status, error_json(why)); }

ClassServer::State::State(ServerConfig c)
    : config(std::move(c)),
      keeping(config.store.empty() ? file_keeping(config.board, config.limits.max_journal, !config.shared_folder)
                                   : database_keeping(config.store)),
      // With a database, which games were placed is its to say; this server remembers only its own.
      sessions(config.store.empty() ? std::optional<fs::path>(config.board) : std::nullopt,
               {config.limits.session_lifetime_s, config.limits.max_placed},
               config.key_file        ? config.key_file
               : config.store.empty() ? std::nullopt
                                      : std::optional<fs::path>(Sessions::key_file(config.board))),
      pictures(config.picture_dirs),
      rates(config.limits.per_address_per_minute),
      feed(config.limits.max_viewers) {}

ClassServer::ClassServer(ServerConfig config) {
  // The board's folder holds the key and the secret even when a database holds the class.
  const std::string unsafe = unsafe_board_place(config.board, config.shared_folder);
  if (!unsafe.empty()) throw std::runtime_error("will not keep the class board there: " + unsafe);
  if (config.key_file) {
    const std::string unsafe_key = unsafe_board_place(*config.key_file);
    if (!unsafe_key.empty()) throw std::runtime_error("will not keep the signing key there: " + unsafe_key);
  }
  state_ = std::make_unique<State>(std::move(config));
  const std::string opened = state_->keeping->open();
  if (!opened.empty()) throw std::runtime_error(opened);
  const std::string loaded = state_->sessions.load(state_->now());
  if (!loaded.empty()) throw std::runtime_error("cannot keep the placed games: " + loaded);
  if (state_->config.store.empty()) {
    // A game the journal took is placed, even when a kill came before its record's line: sent
    // again after this restart, it is not placed twice. A game expires within a lifetime of its
    // start, which came before its result.
    std::vector<std::pair<std::string, std::int64_t>> journaled;
    for (const JournalRow& row : state_->keeping->rows())
      journaled.emplace_back(row.session, row.time + state_->config.limits.session_lifetime_s);
    const std::string noted = state_->sessions.also_placed(journaled, state_->now());
    if (!noted.empty()) throw std::runtime_error("cannot keep the placed games: " + noted);
  }
  if (const std::optional<fs::path>& file = state_->config.import_board) {
    std::string why;
    const std::optional<std::string> bytes = read_whole(*file, kLargestBoardFile, &why);
    if (!bytes) throw std::runtime_error("cannot import the board file " + file->string() + ": " + why);
    const std::string refused = state_->keeping->import_board(*bytes, file->string());
    if (!refused.empty()) throw std::runtime_error(refused);
  }
  if (!state_->config.site.empty()) {
    // The page's script comes after the game's, so it can take the page into its class mode.
    std::optional<std::string> page = read_whole(state_->config.site / "index.html", kLargestGamePage);
    const std::string game_script = "<script src=\"morbilantesca.js\"></script>";
    if (page && page->find(game_script) != std::string::npos) {
      page->replace(
          page->find(game_script), game_script.size(),
          game_script + "\n<script src=\"class_board.js\"></script>\n<script src=\"class_mode.js\"></script>");
      state_->game_page = std::move(page);
    }
    // Only these fixed names, read from the site folder: no part of an address becomes a path.
    for (const char* name : {"morbilantesca.js", "morbilantesca.wasm", "class_mode.js"})
      if (std::optional<std::string> bytes = read_whole(state_->config.site / name, kLargestSiteFile))
        state_->site_files[name] = std::make_shared<const std::string>(std::move(*bytes));
  }
  state_->qr = qr_svg(state_->config.student_address);
  State& s = *state_;
  TransportLimits limits = s.config.limits.transport;
  limits.max_body = s.config.limits.max_body;
  limits.workers = s.config.limits.threads;
  s.transport = std::make_unique<HttpTransport>(
      limits, [&s](const Request& req, Response& res) { s.route(req, res); },
      [](Response& res, int status, const std::string& why) { refuse(res, status, why); });
  s.transport->every(kStandingsHeartbeat, [&s] { s.feed.heartbeat(); });
  // The count of games begun goes to the projector once a second at most, however many begin.
  s.transport->every(kCountsEvery, [&s] { s.send_counts_if_changed(); });
  // Last: from here on the keeping's news may come on a thread of its own.
  s.keeping->listen([&s](const KeptNews& news) { s.tell(news); });
}

// The state is freed right after stop() returns, so a thread still inside serve() must have
// finished with it by then.
ClassServer::~ClassServer() { stop(); }

std::string ClassServer::browser_game_missing() const {
  const State& s = *state_;
  if (s.config.site.empty()) return "no folder of the browser game was found";
  std::string missing;
  if (!s.game_page) missing = "index.html (with the game's script)";
  for (const char* name : {"morbilantesca.js", "morbilantesca.wasm", "class_mode.js"})
    if (!s.site_files.contains(name)) missing += (missing.empty() ? "" : ", ") + std::string(name);
  return missing.empty() ? "" : "not in " + s.config.site.string() + ": " + missing;
}

int ClassServer::bind() {
  State& s = *state_;
  const int port = s.transport->bind(s.config.bind, s.config.port);
  s.answer_hosts(port);
  return port;
}

bool ClassServer::serve() { return state_->transport->serve(); }

bool ClassServer::running() const { return state_->transport->running(); }

void ClassServer::stop() {
  if (!state_) return;
  state_->keeping->close();
  state_->feed.close();
  state_->transport->stop();
}

namespace {

std::string lower_case(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "http://host:port/path" → "host:port"; the port said, the scheme's own (80, 443) when none is.
std::string authority_of(const std::string& address) {
  std::string rest = address;
  const std::size_t scheme = rest.find("://");
  if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const std::size_t bracket = rest.rfind(']');
  const std::size_t colon = rest.rfind(':');
  if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket))
    rest += address.starts_with("https://") ? ":443" : ":80";
  return lower_case(rest);
}

bool is_loopback(const std::string& address) {
  return address == "localhost" || address == "::1" || address.rfind("127.", 0) == 0;
}

bool is_every_address(const std::string& address) { return address == "0.0.0.0" || address == "::"; }

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

void ClassServer::State::answer_hosts(int port) {
  // The addresses the server printed, and on this machine the loopback names: a page that a
  // renamed host (DNS rebinding) or another site sends here is not answered.
  const std::string at = ":" + std::to_string(port);
  const auto host = [](const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
  };
  hosts.clear();
  https_hosts.clear();
  https_origin.clear();
  if (!config.student_address.empty()) {
    const std::string authority = authority_of(config.student_address);
    hosts.push_back(authority);
    if (config.student_address.starts_with("https://")) {
      // Through a balancer that speaks https: its Host (a browser leaves out the 443 it means),
      // and the origin its pages post from.
      https_hosts.push_back(authority);
      if (authority.ends_with(":443")) https_hosts.push_back(authority.substr(0, authority.size() - 4));
      hosts.insert(hosts.end(), https_hosts.begin() + 1, https_hosts.end());
      https_origin = config.student_address.substr(0, config.student_address.size() - 1);
    }
  }
  if (!is_every_address(config.bind)) hosts.push_back(lower_case(host(config.bind) + at));
  if (is_every_address(config.bind))
    for (const std::string& a : outside_ipv4_addresses()) hosts.push_back(a + at);
  if (is_every_address(config.bind) || is_loopback(config.bind))
    for (const char* name : {"localhost", "127.0.0.1", "[::1]"}) hosts.push_back(name + at);
  // A browser leaves out the port 80 it means.
  for (std::size_t i = 0, n = hosts.size(); i < n; ++i)
    if (hosts[i].ends_with(":80")) hosts.push_back(hosts[i].substr(0, hosts[i].size() - 3));
}

void ClassServer::State::route(const Request& req, Response& res) {
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cross-Origin-Opener-Policy", "same-origin");
  res.set_header("Content-Security-Policy", kPagePolicy);
  const std::string host = lower_case(req.get_header_value("Host"));
  if (host.empty()) return refuse(res, 400, "a request names the host it is for (Host)");
  if (std::find(hosts.begin(), hosts.end(), host) == hosts.end())
    return refuse(res, 421, "this server answers only at the addresses it printed, not at " + host);

  const auto get = [&](const char* path) { return req.method == "GET" && req.path == path; };
  if (req.method == "POST") {
    // A post comes from the game's own page (or a program of the class's own, which says no
    // Origin) and says it sends JSON: another site's page cannot send that without asking.
    const std::string origin = lower_case(req.get_header_value("Origin"));
    const bool own_origin =
        origin == "http://" + host || (!https_origin.empty() && origin == https_origin &&
                                       std::find(https_hosts.begin(), https_hosts.end(), host) != https_hosts.end());
    if (req.has_header("Origin") && !own_origin)
      return refuse(res, 403, "posts come from this server's own page, not from " + req.get_header_value("Origin"));
    const std::string type = req.get_header_value("Content-Type");
    if (lower_case(trimmed(std::string_view(type).substr(0, type.find(';')))) != "application/json")
      return refuse(res, 415, "a post's body is JSON, sent as Content-Type: application/json");
  }

  if (get("/")) {
    if (!game_page) return res.set_content(no_game_page(config.class_name), "text/html; charset=utf-8");
    res.set_header("Content-Security-Policy", kGamePolicy);
    return res.set_content(*game_page, "text/html; charset=utf-8");
  }
  if (get("/morbilantesca.js")) return site_file("morbilantesca.js", "text/javascript; charset=utf-8", res);
  if (get("/morbilantesca.wasm")) return site_file("morbilantesca.wasm", "application/wasm", res);
  if (get("/class_mode.js")) return site_file("class_mode.js", "text/javascript; charset=utf-8", res);
  // The class's own pages, embedded: the path names the file, and only these names are served.
  static const std::pair<const char*, const char*> pages[] = {
      {"/standings", "standings.html"},     {"/standings.js", "standings.js"}, {"/standings.css", "standings.css"},
      {"/teacher", "teacher.html"},         {"/teacher.js", "teacher.js"},     {"/teacher.css", "teacher.css"},
      {"/class_board.js", "class_board.js"}};
  for (const auto& [path, file] : pages)
    if (get(path)) {
      const std::string_view name = file;
      const char* type = name.ends_with(".html")  ? "text/html; charset=utf-8"
                         : name.ends_with(".css") ? "text/css; charset=utf-8"
                                                  : "text/javascript; charset=utf-8";
      res.set_header("Cache-Control", "no-cache");
      return res.set_content(class_page(name), type);
    }
  if (get("/qr.svg")) return res.set_content(qr, "image/svg+xml");
  try {
    if (api(req, res)) return;
  } catch (const KeepingUnavailable& e) {
    res = Response();
    return refuse(res, 503, std::string(e.what()) + "; try again in a moment");
  }
  static const char* const known[] = {"/",
                                      "/morbilantesca.js",
                                      "/morbilantesca.wasm",
                                      "/class_mode.js",
                                      "/qr.svg",
                                      "/api/board",
                                      "/api/events",
                                      "/api/start",
                                      "/api/result",
                                      "/api/reset",
                                      "/api/teacher",
                                      "/api/teacher/journal",
                                      "/api/teacher/board"};
  for (const auto& [path, file] : pages)
    if (req.path == path) return refuse(res, 405, "not allowed here");
  for (const char* path : known)
    if (req.path == path) return refuse(res, 405, "not allowed here");
  refuse(res, 404, "no such page");
}

bool ClassServer::State::api(const Request& req, Response& res) {
  const auto get = [&](const char* path) { return req.method == "GET" && req.path == path; };
  const auto post = [&](const char* path) { return req.method == "POST" && req.path == path; };
  if (get("/api/board")) {
    const BoardState now = keeping->board();
    answer(res, 200,
           "{\"class\":" + json_string(config.class_name) + ",\"address\":" + json_string(config.student_address) +
               ",\"board\":" + board_json(now.board) + ",\"file\":" + json_string(now.bytes) +
               ",\"newest\":" + newest_json() + ",\"counts\":" + counts_json() + "}");
  } else if (get("/api/events")) {
    events(req, res);
  } else if (post("/api/start")) {
    start(req, res);
  } else if (post("/api/result")) {
    result(req, res);
  } else if (post("/api/reset")) {
    reset(req, res);
  } else if (post("/api/teacher")) {
    teacher(req, res);
  } else if (post("/api/teacher/journal")) {
    teacher_journal(req, res);
  } else if (post("/api/teacher/board")) {
    teacher_board(req, res);
  } else {
    return false;
  }
  return true;
}

void ClassServer::State::site_file(const std::string& name, const char* type, Response& res) {
  if (config.site.empty()) return refuse(res, 404, "the browser game is not built beside this server");
  const auto file = site_files.find(name);
  if (file == site_files.end()) return refuse(res, 404, "the browser game's " + name + " is missing");
  res.set_header("Cache-Control", "no-cache");
  res.content_type = type;
  res.shared_body = file->second;
}

}  // namespace morbi::classroom
