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

// How much sooner than its game's time a result may arrive: the start's answer and the result
// each cross the network, and the start's time is kept to the second.
constexpr std::chrono::seconds kNetworkSlack{5};

using Members = std::map<std::string, std::string>;

// The members of a request, when its address may send one more of its kind and its body is an
// object of strings; otherwise the refusal is answered, and nothing is returned.
std::optional<Members> admitted(RateLimits& limits, const Request& req, Response& res, const char* kind,
                                const std::string& too_many) {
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

void ClassServer::State::start(const Request& req, Response& res) {
  if (!rates.allow(req.remote_addr, "start"))
    return refuse(res, 429, "too many games started from this address; wait a minute");
  // Nothing is written: the game is the token, which only this server's key signs.
  const auto [token, session] = sessions.open(now(), config.fixed_clock);
  const BoardState board_now = board.read();
  const char* palette = config.bright_palette ? "bright" : "standard";  // every page's start, for the class
  answer(res, 200,
         "{\"session\":" + json_string(token) + ",\"clock\":" + json_string(session.clock) +
             ",\"class\":" + json_string(config.class_name) + ",\"board\":" + board_json(board_now.board) +
             ",\"file\":" + json_string(board_now.bytes) + ",\"palette\":" + json_string(palette) + "}");
}

void ClassServer::State::result(const Request& req, Response& res) {
  const auto members = admitted(rates, req, res, "result", "too many results from this address; wait a minute");
  if (!members) return;
  const auto id = members->find("session");
  const auto keys = members->find("keys");
  if (id == members->end() || keys == members->end() || members->size() != 2)
    return refuse(res, 400, "a result is {\"session\": \"…\", \"keys\": \"…\"}");
  const std::int64_t arrived = now();
  Session session;
  switch (sessions.claim(id->second, arrived, session)) {
    case Claim::Ok: break;
    case Claim::Unknown: return refuse(res, 404, "no such game: start one with POST /api/start");
    case Claim::Expired: return refuse(res, 410, "this game was started too long ago");
    case Claim::AlreadyPlaced: return refuse(res, 409, "this game's result is already on the board");
    case Claim::Busy: return refuse(res, 409, "this game's result is being placed now");
    case Claim::Full: return refuse(res, 503, "the server has placed as many games as it keeps; try again later");
  }
  bool given_back = false;
  const auto give_back = [&](bool placed) {
    given_back = true;
    return sessions.finish(session, placed, now());
  };
  try {
    const BoardState before = board.read();
    const ReplayVerdict verdict = replay_record(pictures, session.clock, keys->second, before.bytes, config.bounds);
    if (verdict.outcome == ReplayOutcome::BadKeys) {
      give_back(false);
      return refuse(res, 400, verdict.detail);
    }
    if (verdict.outcome != ReplayOutcome::Placed) {
      give_back(false);
      return refuse(res, 422, "the record places no result: " + verdict.detail);
    }
    // Every pause, tone and animation of the game runs on its clock: a result cannot come
    // sooner after its start than the game takes, less a moment for the network.
    const std::int64_t taken = arrived - session.started;
    if (static_cast<double>(taken + kNetworkSlack.count()) < verdict.game_seconds) {
      give_back(false);
      return refuse(res, 425,
                    "this game takes " + std::to_string(static_cast<long long>(verdict.game_seconds)) +
                        " s; its result came after " + std::to_string(taken) + " s");
    }
    const PlacedResult merged = board.place(verdict.result, local_stamp());
    if (!merged.ok) {
      give_back(false);
      return refuse(res, 503, "the class board could not be written: " + merged.detail);
    }
    const std::string unrecorded = give_back(true);
    if (!unrecorded.empty())
      return refuse(res, 503,
                    "the result is on the class board, but its game could not be noted as placed: " + unrecorded);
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
    if (!given_back) give_back(false);
    throw;
  }
}

void ClassServer::State::reset(const Request& req, Response& res) {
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

void ClassServer::State::events(const Request& req, Response& res) {
  if (!feed.has_room()) return refuse(res, 503, "as many standings pages are open as the server feeds");
  // A page that comes back says the last news it heard, and hears what it missed.
  std::uint64_t seen = feed.last();
  const std::string last_heard = req.get_header_value("Last-Event-ID");
  if (!last_heard.empty() && last_heard.size() <= 19 &&
      last_heard.find_first_not_of("0123456789") == std::string::npos && std::stoull(last_heard) <= seen)
    seen = std::stoull(last_heard);
  res.set_header("Cache-Control", "no-store");
  res.content_type = "text/event-stream";
  res.stream = [this, seen](std::weak_ptr<EventSink> page) {
    if (auto sink = page.lock()) {
      // The first line tells the page it is heard at once, before any news.
      sink->send(std::make_shared<const std::string>(": listening\n\n"));
      if (!feed.add_viewer(page, seen)) sink->send(std::make_shared<const std::string>(": the feed is full\n\n"));
    }
  };
}

}  // namespace morbi::classroom
