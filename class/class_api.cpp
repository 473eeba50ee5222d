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
  // A page starts its first game with {}; each game after it in the same run (play again,
  // another player) with {"after": the token of the game before}, at the run's clock.
  std::string error;
  const std::optional<Members> members = parse_string_object(req.body.empty() ? "{}" : req.body, error);
  if (!members) return refuse(res, 400, error);
  const auto after = members->find("after");
  if (members->size() > 1 || (members->size() == 1 && after == members->end()))
    return refuse(res, 400, "a start is {} for a first game, or {\"after\": \"…\"} for the next of its run");
  std::pair<std::string, Session> opened;
  if (after == members->end()) {
    // Nothing is written: the game is the token, which only this server's key signs.
    opened = sessions.open(now(), config.fixed_clock);
  } else {
    std::optional<std::pair<std::string, Session>> next = sessions.follow(after->second, now());
    if (!next) return refuse(res, 404, "no such game to follow: start one with {}");
    opened = std::move(*next);
  }
  const BoardState board_now = keeping->board();
  const auto& [token, session] = opened;
  presence.begun(session.id, session.started, after == members->end());
  counts_changed = true;
  const char* palette = config.bright_palette ? "bright" : "standard";  // every page's start, for the class
  answer(res, 200,
         "{\"session\":" + json_string(token) + ",\"clock\":" + json_string(session.clock) +
             ",\"game\":" + std::to_string(session.game) + ",\"class\":" + json_string(config.class_name) +
             ",\"board\":" + board_json(board_now.board) + ",\"file\":" + json_string(board_now.bytes) +
             ",\"palette\":" + json_string(palette) + "}");
}

void ClassServer::State::result(const Request& req, Response& res) {
  const auto members = admitted(rates, req, res, "result", "too many results from this address; wait a minute");
  if (!members) return;
  const auto id = members->find("session");
  const auto keys = members->find("keys");
  // The board the player's game began on, as the start answered it: the replay plays on it, so
  // its screens (placed, the podium, the table) are the player's. Only the keys decide the
  // winnings; the result is placed on the class board as it is now.
  const auto began_on = members->find("board");
  if (id == members->end() || keys == members->end() ||
      members->size() != 2 + static_cast<std::size_t>(began_on != members->end()))
    return refuse(res, 400, "a result is {\"session\": \"…\", \"keys\": \"…\", \"board\": \"…\"}");
  if (began_on != members->end() && began_on->second.size() > kLargestBoardFile)
    return refuse(res, 400, "the board a game began on is a few hundred bytes");
  if (!keeping->has_room())
    return refuse(res, 503, "the class's results journal is full: the teacher moves it aside to go on");
  const std::int64_t arrived = now();
  Session session;
  switch (sessions.claim(id->second, arrived, session)) {
    case Claim::Ok: break;
    case Claim::Unknown: return refuse(res, 404, "no such game: start one with POST /api/start");
    case Claim::Expired: return refuse(res, 410, "this game was started too long ago");
    case Claim::AlreadyPlaced: return refuse(res, 409, "this game's result is already taken");
    case Claim::Busy: return refuse(res, 409, "this game's result is being placed now");
    case Claim::Full: return refuse(res, 503, "the server has placed as many games as it keeps; try again later");
  }
  bool given_back = false;
  const auto give_back = [&](bool placed) {
    given_back = true;
    return sessions.finish(session, placed, now());
  };
  try {
    const std::string before = began_on != members->end() ? began_on->second : keeping->board().bytes;
    const ReplayVerdict verdict = replay_record(pictures, session.clock, keys->second, before, config.bounds,
                                                ReplayPixels::Skipped, session.game);
    if (verdict.outcome == ReplayOutcome::BadKeys) {
      give_back(false);
      return refuse(res, 400, verdict.detail);
    }
    if (verdict.outcome != ReplayOutcome::Finished) {
      give_back(false);
      return refuse(res, 422, "the record comes to no result: " + verdict.detail);
    }
    // Every pause, tone and animation of the game runs on its clock: a result cannot come
    // sooner after its start than the game takes, less a moment for the network.
    const std::int64_t taken = arrived - session.started;
    // A game after another of its run is timed from the closing menu of the one before.
    if (static_cast<double>(taken + kNetworkSlack.count()) < verdict.own_seconds) {
      give_back(false);
      return refuse(res, 425,
                    "this game takes " + std::to_string(static_cast<long long>(verdict.own_seconds)) +
                        " s; its result came after " + std::to_string(taken) + " s");
    }
    JournalRow row;
    row.time = arrived;
    row.session = session.id;
    row.game = session.game;
    row.name = display_name(verdict.result.name);
    row.clock = session.clock;
    row.tests = verdict.tests;
    row.winnings = verdict.result.points;
    const Placing placing = keeping->place(verdict.result, row);
    if (placing.outcome == Placing::Outcome::NotWritten) {
      give_back(false);
      return refuse(res, 503, placing.failure);
    }
    // Placed before, by another server sharing the class (or by this one before a restart).
    const bool taken_before = placing.outcome == Placing::Outcome::AlreadyTaken;
    const std::string unrecorded = give_back(true);
    presence.ended(session.id);
    if (taken_before) return refuse(res, 409, "this game's result is already taken");
    if (!unrecorded.empty())
      return refuse(res, 503,
                    "the result is on the class board, but its game could not be noted as placed: " + unrecorded);
    if (!placing.unjournaled.empty())
      return refuse(res, 503, "the game is taken, but the class's journal could not note it: " + placing.unjournaled);
    if (!keeping->tells_news()) tell({KeptNews::What::Placed, row});
    answer(res, 200,
           "{\"placed\":" + std::string(row.place ? "true" : "false") + "," + result_members(row) +
               ",\"board\":" + board_json(placing.now.board) + ",\"file\":" + json_string(placing.now.bytes) + "}");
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
  const ResetDone done = keeping->reset(now());
  if (!done.failure.empty()) return refuse(res, 503, "the class board could not be reset: " + done.failure);
  if (!keeping->tells_news()) tell({KeptNews::What::Reset, {}});
  if (!done.unjournaled.empty())
    return refuse(res, 503, "the class board is reset, but the journal could not note it: " + done.unjournaled);
  answer(res, 200, "{\"reset\":true,\"board\":" + board_json(keeping->board().board) + "}");
}

void ClassServer::State::tell(const KeptNews& news) {
  switch (news.what) {
    case KeptNews::What::Placed: {
      const std::string board_text = board_json(keeping->board().board);
      const std::string counts = counts_json();
      counts_changed = false;
      feed.publish("{" + result_members(news.row) + ",\"board\":" + board_text + ",\"counts\":" + counts + "}");
      return;
    }
    case KeptNews::What::Reset:
      presence.clear();
      feed.publish("{\"reset\":true,\"board\":" + board_json(keeping->board().board) + ",\"counts\":" + counts_json() +
                   "}");
      return;
    case KeptNews::What::Heard:
      // Listening again after a break: what the pages missed is in the counts and the board now.
      feed.publish("{\"counts\":" + counts_json() + ",\"board\":" + board_json(keeping->board().board) + "}");
      return;
  }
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
