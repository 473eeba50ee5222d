// The class API's answers: a game started at a clock of the server's choosing, its result placed
// as its key record replays, the board reset by the teacher, and the news for the standings.
#include <map>
#include <memory>
#include <optional>

#include "class/board_json.h"
#include "class/server_state.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

// A standings page hears at least this often, news or not, so it knows the server is there.
constexpr std::chrono::seconds kStandingsHeartbeat{15};

using Members = std::map<std::string, std::string>;

// The members of a request, when its address may send one more of its kind and its body is an
// object of strings; otherwise the refusal is answered, and nothing is returned.
std::optional<Members> admitted(RateLimits& limits, const httplib::Request& req, httplib::Response& res,
                                const char* kind, const std::string& too_many) {
  if (!limits.allow(req.remote_addr, kind)) {
    refuse(res, 429, too_many);
    return std::nullopt;
  }
  std::string error;
  std::optional<Members> members = parse_string_object(req.body, error);
  if (!members) refuse(res, 400, error);
  return members;
}

}  // namespace

void ClassServer::State::start(const httplib::Request& req, httplib::Response& res) {
  if (!rates.allow(req.remote_addr, "start"))
    return refuse(res, 429, "too many games started from this address; wait a minute");
  std::string detail;
  const auto opened = sessions.open(unix_now(), detail, config.fixed_clock);
  if (!opened) return refuse(res, 503, detail.empty() ? "no game can be started now" : detail);
  const BoardState now = board.read();
  const char* palette = config.bright_palette ? "bright" : "standard";  // every page's start, for the class
  answer(res, 200,
         "{\"session\":" + json_string(opened->first) + ",\"clock\":" + json_string(opened->second.clock) +
             ",\"class\":" + json_string(config.class_name) + ",\"board\":" + board_json(now.board) +
             ",\"file\":" + json_string(now.bytes) + ",\"palette\":" + json_string(palette) + "}");
}

void ClassServer::State::result(const httplib::Request& req, httplib::Response& res) {
  const auto members = admitted(rates, req, res, "result", "too many results from this address; wait a minute");
  if (!members) return;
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
  const auto members = admitted(rates, req, res, "reset", "too many resets from this address; wait a minute");
  if (!members) return;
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
  if (!feed.add_viewer()) return refuse(res, 503, "as many standings pages are open as the server feeds");
  res.set_header("Cache-Control", "no-store");
  auto seen = std::make_shared<std::uint64_t>(feed.last());
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, seen](std::size_t, httplib::DataSink& sink) {
        if (feed.closed()) return false;
        const std::vector<std::string> news = feed.after(*seen, kStandingsHeartbeat);
        if (feed.closed()) return false;
        std::string text;
        for (const std::string& data : news) text += "data: " + data + "\n\n";
        if (text.empty()) text = ": still here\n\n";  // keeps proxies and the page's watchdog content
        return sink.write(text.data(), text.size());
      },
      [this](bool) { feed.remove_viewer(); });
}

}  // namespace morbi::classroom
