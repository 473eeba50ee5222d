#include "hosts/class/class_play.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "console/caption.h"
#include "console/key_names.h"
#include "hosts/class/answer_json.h"
#include "wire/json_text.h"

namespace morbi::classroom {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRetry = std::chrono::seconds(5);            // between tries of a result not taken
constexpr auto kPumpEvery = std::chrono::milliseconds(20);  // the window's events while a result is sent
constexpr std::size_t kMostKeptAtOnce = 20;                 // kept results sent at one start; the rest at the next
constexpr std::size_t kLongestReason = 200;                 // of what a server says, in a report
constexpr std::size_t kLongestClassName = 30;               // in a caption line of 80 columns

std::string base_of(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  if (!url.starts_with("http://") || url.size() == 7)
    throw std::runtime_error("--class wants an address http://HOST:PORT");
  return url;
}

// What a server said, as one short line of printable text.
std::string plain(std::string_view said) {
  std::string out;
  for (char c : said.substr(0, kLongestReason)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  if (said.size() > kLongestReason) out += "…";
  return out;
}

bool is_clock(const std::string& clock) {
  if (clock.size() != 8 || clock[2] != ':' || clock[5] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (clock[i] < '0' || clock[i] > '9') return false;
  return true;
}

// How the server answered a result, and what it means for the record.
struct Verdict {
  ClassPlayHost::Sending kind = ClassPlayHost::Sending::NotTaken;
  std::string reason;  // after "the class server at …": "answers 500: …", "gives no whole answer within 10 s"
  std::string board;   // placed: the class board now
  std::string place;   // placed: its place, when the server says
};

Verdict verdict_of(const Answer& answer) {
  Verdict v;
  if (!answer.answered()) {
    v.reason = answer.failure;
    return v;
  }
  std::string error;
  const std::optional<AnswerMembers> members = answer_members(answer.body, error);
  if (answer.status == 200) {
    const std::optional<std::string> board = members ? answer_string(*members, "file") : std::nullopt;
    if (!members) v.reason = "answers with something that is " + error;
    else if (!board) v.reason = "answers with no board";
    if (!board) return v;
    v.kind = ClassPlayHost::Sending::Placed;
    v.board = *board;
    if (const auto place = members->find("place"); place != members->end() && !place->second.empty() &&
                                                   place->second.size() < 4 &&
                                                   place->second.find_first_not_of("0123456789") == std::string::npos)
      v.place = place->second;
    return v;
  }
  const std::string said = members ? answer_string(*members, "error").value_or("") : "";
  v.reason = "answers " + std::to_string(answer.status) + (said.empty() ? "" : ": " + plain(said));
  // Busy or broken for now: the record is tried again. Any other refusal is the board's last word.
  if (answer.status >= 400 && answer.status < 500 && answer.status != 429 && answer.status != 408)
    v.kind = ClassPlayHost::Sending::Refused;
  return v;
}

std::string result_body(const std::string& session, const std::string& keys) {
  return "{\"session\":" + json_string(session) + ",\"keys\":" + json_string(keys) + "}";
}

}  // namespace

ClassGame join_class(const std::string& url, const ExchangeLimits& limits) {
  ClassGame game;
  game.server = base_of(url);
  Exchanges exchanges(limits);
  const Answer answer = exchanges.post(game.server + "/api/start", "{}");
  const std::string server = "the class server at " + game.server;
  if (!answer.answered()) throw std::runtime_error(server + " " + answer.failure);
  std::string error;
  const std::optional<AnswerMembers> members = answer_members(answer.body, error);
  if (answer.status != 200) {
    const std::string said = members ? answer_string(*members, "error").value_or("") : "";
    throw std::runtime_error(
        server + " refuses a game: " + (said.empty() ? "it answers " + std::to_string(answer.status) : plain(said)));
  }
  if (!members) throw std::runtime_error(server + " answers with something that is " + error + ", not a game");
  game.session = answer_string(*members, "session").value_or("");
  game.clock = answer_string(*members, "clock").value_or("");
  game.board = answer_string(*members, "file").value_or("");
  game.class_name = plain(answer_string(*members, "class").value_or(""));
  if (game.session.empty() || !is_clock(game.clock) || !members->contains("file"))
    throw std::runtime_error(server + " gave no game (its answer lacks a session, a clock HH:MM:SS or a board)");
  return game;
}

ClassPlayHost::ClassPlayHost(Host& inner, ClassGame game, ExchangeLimits limits)
    : inner_(inner), game_(std::move(game)), exchanges_(limits) {
  take_kept_results();
  courier_ = std::thread([this] { keep_sending(); });
}

ClassPlayHost::~ClassPlayHost() {
  stop();
  if (courier_.joinable()) courier_.join();
  try {
    keep_own_result();
    flush();
  } catch (...) {}  // the reports are best told; the result is in its file or told already
}

void ClassPlayHost::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  exchanges_.stop();
}

// Results earlier games kept for this server: taken (no other game sends them meanwhile) and
// queued for the sending thread. Those of other servers stay kept for a game with theirs.
void ClassPlayHost::take_kept_results() {
  std::size_t others = 0;
  std::size_t later = 0;
  for (const KeptResults& kept : inner_.kept_unsaved(kKeptClassResults)) {
    std::string error;
    const std::optional<AnswerMembers> members = answer_members(kept.bytes, error);
    const auto member = [&](const char* name) { return members ? answer_string(*members, name) : std::nullopt; };
    const std::optional<std::string> server = member("server"), session = member("session"), keys = member("keys");
    if (!server || !session || !keys) {
      inner_.report("the file " + kept.where + " is not a kept class result (" +
                    (members ? std::string("a member is missing") : error) + "); it is left as it is");
      continue;
    }
    if (*server != game_.server) {
      ++others;
    } else if (kept_.size() >= kMostKeptAtOnce) {
      ++later;
    } else {
      kept_.push_back({kept.where, result_body(*session, *keys), member("clock").value_or("?")});
    }
  }
  if (!kept_.empty())
    inner_.report(std::to_string(kept_.size()) + (kept_.size() == 1 ? " result" : " results") +
                  " kept by earlier games go to the class board at " + game_.server + " now");
  if (later) inner_.report(std::to_string(later) + " more kept results go at the next start");
  if (others)
    inner_.report(std::to_string(others) + " kept results of other class servers stay kept for a game with theirs");
}

void ClassPlayHost::tell(std::string line, std::string forget) {
  events_.push_back({std::move(line), std::move(forget)});
}

void ClassPlayHost::flush() {
  std::vector<Event> events;
  {
    std::lock_guard lock(mutex_);
    events.swap(events_);
  }
  for (const Event& event : events) {
    if (!event.forget.empty()) inner_.forget_kept(event.forget);
    if (!event.line.empty()) inner_.report(event.line);
  }
}

std::string ClassPlayHost::own_body() const { return result_body(game_.session, own_keys_); }

// The sending thread: the game's own result first whenever it is due, then the kept ones; a
// result not taken is tried again every few seconds until the game ends.
void ClassPlayHost::keep_sending() {
  const std::string url = game_.server + "/api/result";
  const std::string server = "the class server at " + game_.server;
  std::unique_lock lock(mutex_);
  Clock::time_point retry_at = Clock::time_point::max();
  while (!stopping_) {
    if (own_due_) {
      own_due_ = false;
      const std::string body = own_body();
      const bool again = sending_ == Sending::NotTaken;
      lock.unlock();
      const Answer answer = exchanges_.post(url, body);
      Verdict v = verdict_of(answer);
      if (answer.stopped) v.reason = "gave no answer before the game ended";
      lock.lock();
      if (again && v.kind == Sending::NotTaken) {
        retry_at = Clock::now() + kRetry;
        continue;  // as it was: not taken, kept
      }
      sending_ = v.kind;
      reason_ = v.reason;
      if (v.kind == Sending::Placed) placed_board_ = v.board;
      if (v.kind == Sending::NotTaken) retry_at = Clock::now() + kRetry;
      if (again && v.kind == Sending::Placed)
        tell("the result of this game is on the class board at " + game_.server + " now" +
                 (v.place.empty() ? "" : ", in place " + v.place),
             std::exchange(own_kept_, std::string()));
      if (again && v.kind == Sending::Refused)
        tell(server + " refuses the result of this game when it is sent again: it " + v.reason +
                 (own_kept_.empty() ? "" : "; " + own_kept_ + " is removed"),
             std::exchange(own_kept_, std::string()));
      changed_.notify_all();
      continue;
    }
    if (!kept_.empty()) {
      const Kept kept = kept_.front();
      kept_.pop_front();
      lock.unlock();
      const Answer answer = exchanges_.post(url, kept.body);
      lock.lock();
      if (answer.stopped) break;
      const Verdict v = verdict_of(answer);
      const std::string what = "the result of the class game at " + kept.clock + " kept in " + kept.where;
      switch (v.kind) {
        case Sending::Placed:
          tell(what + " is on the class board at " + game_.server + " now" +
                   (v.place.empty() ? "" : ", in place " + v.place),
               kept.where);
          break;
        case Sending::Refused:
          tell(server + " refuses " + what + ": it " + v.reason + "; the file is removed", kept.where);
          break;
        default: tell(what + " is not taken yet: " + server + " " + v.reason + "; it stays kept for the next start");
      }
      continue;
    }
    if (sending_ == Sending::NotTaken) {
      if (!changed_.wait_until(lock, retry_at, [&] { return stopping_ || own_due_; })) own_due_ = true;
      continue;
    }
    changed_.wait(lock, [&] { return stopping_ || own_due_ || !kept_.empty(); });
  }
}

// Keys typed during a pause or an animation wait in the held buffer for the next wait for a key.
void ClassPlayHost::collect_keys(KeyBuffer& keys) {
  (void)keys;
  flush();
  inner_.collect_keys(held_);
}

void ClassPlayHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  screen_ = &screen;
  flush();
  if (reason == WaitReason::Time) {
    inner_.wait(screen, held_, deadline_s, reason);
    return;
  }
  if (!keys.empty()) return;
  if (held_.empty()) inner_.wait(screen, held_, deadline_s, reason);
  while (!held_.empty()) {
    std::string key = held_.pop();
    const std::string word = key_script_word(key);
    if (word.empty()) continue;  // no word for it: the replay could not hand it over either
    words_.push_back(word);
    keys.push(std::move(key));
    return;
  }
}

std::string ClassPlayHost::record() const {
  std::string out;
  for (const std::string& w : words_) out += (out.empty() ? "" : " ") + w;
  return out;
}

std::string ClassPlayHost::data_location(std::string_view name) {
  return "the class board at " + game_.server + " (" + std::string(name) + ")";
}

void ClassPlayHost::show_caption(const Caption& caption) {
  Caption told = caption;
  // The caption bar says the game plays for the class: on its first screen and at the table
  // (where the class's board takes the line about the columns and the save).
  const bool first = !class_told_;
  class_told_ = true;
  std::size_t cut = std::min(game_.class_name.size(), kLongestClassName);
  while (cut > 0 && cut < game_.class_name.size() && (static_cast<unsigned char>(game_.class_name[cut]) & 0xC0) == 0x80)
    --cut;  // not inside a character's UTF-8 bytes
  const std::string named = "\"" + game_.class_name.substr(0, cut) + "\"";
  if (first) {
    const auto add = [](std::vector<std::string>& lines, const std::string& line) {
      if (lines.size() < static_cast<std::size_t>(kCaptionLines)) lines.push_back(line);
      else lines.back() = line;
    };
    add(told.italian, "Giochi per la classe " + named + ": il risultato va alla sua classifica.");
    add(told.english, "Playing for the class " + named + ": the result goes to its board.");
  } else if (caption.kind.starts_with("leaderboard ")) {
    if (!told.italian.empty()) told.italian.back() = "La classifica della classe " + named + ": posto, nome, punti.";
    if (!told.english.empty()) told.english.back() = "The board of the class " + named + ": place, name, points.";
  }
  if (caption.kind.find("reset-board") != std::string::npos) {
    // The last line, that the program ends after the answer, also says what a reset leaves.
    if (!told.italian.empty())
      told.italian.back() = "In classe la classifica della classe resta; poi il programma finisce.";
    if (!told.english.empty())
      told.english.back() = "In class the class board stays; either way the program ends after this.";
  } else if (caption.kind.starts_with("leaderboard ") && caption.kind.find(" save-fault=") != std::string::npos &&
             !own_caption_en_.empty()) {
    // The table's last line says what became of the result, not of a file.
    if (!told.italian.empty()) told.italian.back() = own_caption_it_;
    if (!told.english.empty()) told.english.back() = own_caption_en_;
  }
  inner_.show_caption(told);
}

// Draws and takes the window's events for a moment; closing the window ends every exchange at
// once and keeps the result not yet taken before the program ends.
void ClassPlayHost::pump() {
  if (!screen_) return;
  try {
    inner_.wait(*screen_, held_, inner_.now_s(), WaitReason::Time);
  } catch (...) {
    stop();
    if (courier_.joinable()) courier_.join();
    keep_own_result();
    throw;
  }
}

// The result not taken, in a file of the player's own, once; told on stderr.
void ClassPlayHost::keep_own_result() {
  std::unique_lock lock(mutex_);
  if (!result_sent_ || !own_kept_.empty() || !keep_failure_.empty()) return;
  if (sending_ == Sending::Placed || sending_ == Sending::Refused) return;
  if (sending_ == Sending::Waiting) reason_ = "gave no answer before the game ended";
  const std::string record = "{\"server\":" + json_string(game_.server) + ",\"session\":" + json_string(game_.session) +
                             ",\"keys\":" + json_string(own_keys_) + ",\"clock\":" + json_string(game_.clock) + "}\n";
  const std::string reason = reason_;
  lock.unlock();
  std::string why;
  const std::string where = inner_.keep_unsaved(kKeptClassResults, inner_.timestamp(), record, &why);
  const std::string head =
      "the result of this game is not on the class board: the class server at " + game_.server + " " + reason;
  lock.lock();
  if (where.empty()) {
    keep_failure_ = why.empty() ? "no file of the player's own could be made" : why;
    lock.unlock();
    inner_.report(head + "; it could not be kept (" + keep_failure_ + ")");
    own_caption_it_ = "Il risultato non e' nella classifica della classe e non si e' potuto conservare.";
    own_caption_en_ = "The result is not on the class board and could not be kept (see the terminal).";
    return;
  }
  own_kept_ = where;
  lock.unlock();
  inner_.report(head + "; it is kept in " + where + " and sent at the next start with --class " + game_.server);
  own_caption_it_ = "Il risultato non e' ancora in classifica: e' conservato e va al prossimo avvio.";
  own_caption_en_ = "The result is not on the class board yet: it is kept and sent at the next start.";
}

// The class board lives on the server: loading reads the copy it sent, and the first save sends
// the key record. The closing menu's reset never reaches the class board.
FileUpdate ClassPlayHost::update_data(std::string_view name, const FileChanger& change) {
  (void)name;
  flush();
  FileUpdate update;
  update.existed = true;
  const FileChange wanted = change(game_.board);
  if (!wanted.bytes) return update;
  const bool a_reset = wanted.copy && wanted.copy->kind == "before-reset";
  if (!result_sent_) {
    result_sent_ = true;
    {
      std::lock_guard lock(mutex_);
      own_keys_ = record();
      sending_ = Sending::Waiting;
      own_due_ = true;
    }
    changed_.notify_all();
    // The window keeps drawing while the sending thread waits for the server.
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, kPumpEvery, [&] { return sending_ != Sending::Waiting || stopping_; })) break;
      }
      flush();
      pump();
    }
  }
  std::unique_lock lock(mutex_);
  const Sending sending = sending_;
  const std::string reason = reason_;
  const std::string board = placed_board_;
  lock.unlock();
  flush();
  update.ok = false;
  const std::string server = "the class server at " + game_.server;
  if (sending == Sending::Placed && !told_placed_ && !a_reset) {
    told_placed_ = true;  // placed by the first try, or by a later one before this save's retry
    game_.board = board;
    update.ok = true;
    update.written = true;
    return update;
  }
  if (sending == Sending::NotTaken || sending == Sending::Waiting) {
    keep_own_result();
    update.fault = FileFault::Busy;
    lock.lock();
    update.detail = server + " did not take the result (it " + reason + "); " +
                    (own_kept_.empty() ? "it could not be kept: " + keep_failure_
                                       : "it is kept in " + own_kept_ + " and sent again");
    return update;
  }
  update.fault = FileFault::NoAccess;
  if (sending == Sending::Refused) {
    update.detail = server + " refuses the result: it " + reason;
    own_caption_it_ = "Il server della classe rifiuta il risultato (il motivo e' nel terminale).";
    own_caption_en_ = "The class server refuses the result (the terminal says why).";
  } else {
    update.detail = "the class board takes one result a game started; start the game again to play another";
  }
  return update;
}

std::string ClassPlayHost::keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                                        std::string* why) {
  (void)name, (void)stamp, (void)bytes;
  flush();
  keep_own_result();
  std::lock_guard lock(mutex_);
  if (!own_kept_.empty()) return own_kept_;
  if (why) {
    if (sending_ == Sending::Refused) *why = "the class server refuses it: it " + reason_;
    else if (!keep_failure_.empty()) *why = keep_failure_;
    else *why = "the class board takes one result a game started";
  }
  return {};
}

}  // namespace morbi::classroom
