// The class as the projector and the teacher see it: who joined and plays now, the journal's
// games counted by question kind, the newest results, and the teacher's own answers (the
// players and their games, the journal as CSV, the board as the game's own file).
#include <algorithm>
#include <ctime>

#include "class/board_json.h"
#include "class/class_csv.h"
#include "class/server_state.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

// A game begun longer ago than this is not counted as played now: its page was closed.
constexpr std::int64_t kPlayingWindow = 30 * 60;
// Games begun and not sent that are counted at most (each a few dozen bytes).
constexpr std::size_t kMostPlaying = 100'000;
// The newest results the projector is sent at its start, and the games the teacher's page lists.
constexpr std::size_t kNewestShown = 6;
constexpr std::size_t kGamesListed = 500;
constexpr std::size_t kPlayersListed = 1000;

std::string local_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string place_json(const std::optional<int>& place) { return place ? std::to_string(*place) : "null"; }

}  // namespace

std::string result_members(const JournalRow& row) {
  return "\"name\":" + json_string(row.name) + ",\"points\":" + points_json(row.winnings) +
         ",\"place\":" + place_json(row.place) + ",\"game\":" + std::to_string(row.game);
}

void ClassPresence::begun(const std::string& id, std::int64_t now, bool joined) {
  std::lock_guard lock(mutex_);
  if (joined) ++joined_;
  if (playing_.size() >= kMostPlaying) {
    // The oldest is let go first: it is the likeliest to be a page closed long ago.
    const auto oldest = std::min_element(playing_.begin(), playing_.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    playing_.erase(oldest);
  }
  playing_[id] = now;
}

void ClassPresence::ended(const std::string& id) {
  std::lock_guard lock(mutex_);
  playing_.erase(id);
}

void ClassPresence::clear() {
  std::lock_guard lock(mutex_);
  joined_ = 0;
  playing_.clear();
}

ClassPresence::Counts ClassPresence::counts(std::int64_t now) {
  std::lock_guard lock(mutex_);
  std::erase_if(playing_, [now](const auto& game) { return game.second + kPlayingWindow < now; });
  return {joined_, playing_.size()};
}

std::string ClassServer::State::counts_json() {
  const ClassPresence::Counts live = presence.counts(now());
  const ClassTally tally = keeping->tally();
  std::string kinds;
  for (QuestionKind kind : {QuestionKind::Sphere1Position, QuestionKind::Sphere2Position, QuestionKind::Sphere1Velocity,
                            QuestionKind::Sphere2Velocity}) {
    const auto i = static_cast<std::size_t>(kind);
    if (!kinds.empty()) kinds += ",";
    kinds += "{\"kind\":\"" + std::string(kind_code(kind)) + "\",\"right\":" + std::to_string(tally.right[i]) +
             ",\"wrong\":" + std::to_string(tally.wrong[i]) + "}";
  }
  return "{\"joined\":" + std::to_string(live.joined) + ",\"playing\":" + std::to_string(live.playing) +
         ",\"finished\":" + std::to_string(tally.games) + ",\"kinds\":[" + kinds + "]}";
}

std::string ClassServer::State::newest_json() {
  std::string out = "[";
  for (const JournalRow& row : keeping->newest(kNewestShown)) {
    if (out.size() > 1) out += ",";
    out += "{" + result_members(row) + "}";
  }
  return out + "]";
}

void ClassServer::State::send_counts_if_changed() {
  if (counts_changed.exchange(false)) feed.publish("{\"counts\":" + counts_json() + "}");
}

bool ClassServer::State::teacher_admitted(const Request& req, Response& res) {
  if (!rates.allow(req.remote_addr, "teacher")) {
    refuse(res, 429, "too many of the teacher's requests from this address; wait a minute");
    return false;
  }
  std::string error;
  const auto members = parse_string_object(req.body, error);
  if (!members) {
    refuse(res, 400, error);
    return false;
  }
  const auto secret = members->find("secret");
  if (members->size() != 1 || secret == members->end() || !same_secret(secret->second, config.secret)) {
    // A wrong secret costs its address a try of the resets' too: guessing is slow twice over.
    (void)rates.allow(req.remote_addr, "reset");
    refuse(res, 403, "only the teacher's secret opens the teacher's page");
    return false;
  }
  return true;
}

void ClassServer::State::teacher(const Request& req, Response& res) {
  if (!teacher_admitted(req, res)) return;
  const std::vector<JournalRow> rows = keeping->rows_since_reset();
  struct Player {
    std::size_t games = 0;
    float best = 0;
    float last = 0;
    std::size_t order = 0;  // of the first game
  };
  std::map<std::string, Player> players;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto [at, fresh] = players.try_emplace(rows[i].name);
    Player& p = at->second;
    if (fresh) p.order = i;
    p.best = p.games == 0 ? rows[i].winnings : std::max(p.best, rows[i].winnings);
    p.last = rows[i].winnings;
    ++p.games;
  }
  std::vector<std::pair<std::string, Player>> listed(players.begin(), players.end());
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
  if (listed.size() > kPlayersListed) listed.resize(kPlayersListed);
  std::string players_text = "[";
  for (const auto& [name, p] : listed) {
    if (players_text.size() > 1) players_text += ",";
    players_text += "{\"name\":" + json_string(name) + ",\"games\":" + std::to_string(p.games) +
                    ",\"best\":" + points_json(p.best) + ",\"last\":" + points_json(p.last) + "}";
  }
  players_text += "]";
  // The newest games first, as the teacher looks for the game just played.
  std::string games_text = "[";
  for (std::size_t n = 0; n < rows.size() && n < kGamesListed; ++n) {
    const JournalRow& row = rows[rows.size() - 1 - n];
    std::size_t right = 0;
    for (const TestRecord& t : row.tests)
      for (int i = 0; i < 2; ++i) right += t.answers[i] == t.truths[i] ? 1 : 0;
    if (games_text.size() > 1) games_text += ",";
    games_text += "{\"time\":" + json_string(local_time(row.time)) + ",\"name\":" + json_string(row.name) +
                  ",\"game\":" + std::to_string(row.game) + ",\"right\":" + std::to_string(right) +
                  ",\"asked\":" + std::to_string(row.tests.size() * 2) + ",\"winnings\":" + points_json(row.winnings) +
                  ",\"place\":" + place_json(row.place) + "}";
  }
  games_text += "]";
  answer(res, 200,
         "{\"class\":" + json_string(config.class_name) + ",\"counts\":" + counts_json() + ",\"journal\":" +
             std::to_string(keeping->count()) + ",\"players\":" + players_text + ",\"games\":" + games_text + "}");
}

void ClassServer::State::teacher_journal(const Request& req, Response& res) {
  if (!teacher_admitted(req, res)) return;
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Disposition", "attachment; filename=\"" + csv_file_name(local_stamp()) + "\"");
  res.set_content(journal_csv(keeping->rows()), "text/csv; charset=utf-8");
}

void ClassServer::State::teacher_board(const Request& req, Response& res) {
  if (!teacher_admitted(req, res)) return;
  res.set_header("Cache-Control", "no-store");
  res.set_header("Content-Disposition", "attachment; filename=\"graduor\"");
  res.set_content(keeping->board().bytes, "application/octet-stream");
}

}  // namespace morbi::classroom
