/*
 * Plays a class's run of games in a browser page, which does the fetching and the storing. An
 * exchange is begun with start() and its answer polled with answer_come(); out_ holds the one
 * under way, and the next begins only once it is empty. pump() drives the rest in a fixed order:
 * the answer, the next exchange, results to keep, effects, then the line beneath the picture.
 * join_page_class() comes first, as the host is built from the game it returns.
 */
#include "hosts/web/page_class.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "caption/class_words.h"

// The page's side (hosts/web/web_class_library.js, web/class_mode.js).
extern "C" {
double morbi_page_now_ms();
int morbi_class_active();
void morbi_class_origin(char* buffer, int size);
void morbi_class_send(const char* path, const char* body, double deadline_ms, double largest);
int morbi_class_answer(int* status, char* body, int size, char* failure, int failure_size);  // -1 while on its way
void morbi_class_keep(const char* name, const char* bytes, char* where, int size);
int morbi_class_kept_count();
void morbi_class_kept_at(int i, char* where, int where_size, char* bytes, int bytes_size);
void morbi_class_forget(const char* where);
void morbi_class_note(const char* italian, const char* english);
void morbi_class_board(const char* json, const char* place);
}

namespace morbi {
namespace {

using classroom::Answer;
using classroom::ExchangeLimits;

constexpr double kJoinAgainS = 5;  // between starts the server did not answer
constexpr std::size_t kLongestKept = 64 * 1024;

double page_now_s() { return morbi_page_now_ms() / 1000.0; }

void start(const std::string& path, const std::string& body, const ExchangeLimits& limits) {
  morbi_class_send(path.c_str(), body.c_str(), static_cast<double>(limits.deadline.count()),
                   static_cast<double>(limits.largest_answer));
}

// The answer, when it has come: the page's word for a missing one ("large", "late",
// "unreachable:" and the browser's reason) as the window's transport says it.
std::optional<Answer> answer_come(const ExchangeLimits& limits) {
  // Kept between calls, because polling repeats while an answer is on its way; the extra byte is
  // for the closing zero.
  static std::string body;
  body.resize(limits.largest_answer + 1);
  int status = 0;
  char failure[256] = {};
  const int needed = morbi_class_answer(&status, body.data(), static_cast<int>(body.size()), failure, sizeof failure);
  if (needed < 0) return std::nullopt;
  Answer answer;
  const std::string why = failure;
  if (why == "large" || static_cast<std::size_t>(needed) > body.size()) {
    answer.failure = "answers with more than " + classroom::bytes_text(limits.largest_answer);
  } else if (why == "late") {
    answer.failure = "gives no whole answer within " + classroom::seconds_text(limits.deadline);
  } else if (!why.empty()) {
    // Keeps what follows the colon: "unreachable:offline" gives "cannot be reached (offline)".
    // Without a colon, find() gives npos, npos + 1 wraps to 0, and the whole text is kept.
    answer.failure = "cannot be reached (" + why.substr(why.find(':') + 1) + ")";
  } else {
    answer.status = status;
    // The length needed counts the closing zero: a body of 2 bytes comes as 3 and is cut back to
    // 2.
    answer.body = body.substr(0, static_cast<std::size_t>(needed) - 1);
  }
  return answer;
}

// Sleeps until the page wakes the game with the answer.
Answer awaited(const ExchangeLimits& limits) {
  // The answer is looked for before each sleep, so a wake for some other reason only goes round
  // once more.
  for (;;) {
    if (std::optional<Answer> answer = answer_come(limits)) return *answer;
    WebHost::sleep_until(-1);
  }
}

// Goes straight to the page without touching told_, since joining happens before there is a
// PageClassHost.
void note(cues::ClassLine line, const std::map<std::string, std::string>& values = {}) {
  const cues::ClassLines lines = cues::class_line(line, values);
  morbi_class_note(lines.italian.c_str(), lines.english.c_str());
}

}  // namespace

bool page_plays_for_class() { return morbi_class_active() == 1; }

classroom::ClassGame join_page_class() {
  char origin[256] = {};
  morbi_class_origin(origin, sizeof origin);
  const ExchangeLimits limits;
  note(cues::ClassLine::Joining);
  for (;;) {
    start(std::string(classroom::kStartPath), "{}", limits);
    const Answer answer = awaited(limits);
    // Failures that may pass are tried again without limit: no answer at all, any 5xx, 429 and
    // 408. A 503 waits kJoinAgainS and asks anew, while a 200 or a 403 goes to game_of_start() at
    // once.
    const bool for_now = !answer.answered() || answer.status >= 500 || answer.status == 429 || answer.status == 408;
    if (!for_now) return classroom::game_of_start(origin, answer);
    note(cues::ClassLine::NoServer,
         {{"why", answer.answered() ? "it answers " + std::to_string(answer.status) : "it " + answer.failure}});
    WebHost::sleep_until(page_now_s() + kJoinAgainS);
  }
}

PageClassHost::PageClassHost(WebHost& inner, classroom::ClassGame game)
    : ClassHost(inner, std::move(game)), web_(inner) {
  std::vector<KeptResults> kept;
  const int count = morbi_class_kept_count();
  std::string bytes(kLongestKept, '\0');
  for (int i = 0; i < count; ++i) {
    char where[256] = {};
    morbi_class_kept_at(i, where, sizeof where, bytes.data(), static_cast<int>(bytes.size()));
    // The buffer is shared by all entries, and c_str() ends each copy at the first zero rather
    // than at the buffer's 64 KiB.
    kept.push_back({where, bytes.c_str()});
  }
  // Handed over before the first pump(), so the run knows of the earlier results when it picks its
  // first exchange.
  run_.take_kept(kept);
  if (!run_.first().board_json.empty()) morbi_class_board(run_.first().board_json.c_str(), "");
  web_.on_wake([this] { pump(); });
  web_.keep_keys_in_page(true);
  pump();
}

PageClassHost::~PageClassHost() {
  // The callback holds this object's address and web_ outlives it, so a wake after destruction
  // would call into a dead object.
  web_.on_wake({});
  web_.keep_keys_in_page(false);
}

void PageClassHost::pump() {
  if (out_) {
    if (const std::optional<Answer> answer = answer_come(limits_)) {
      // The run needs the exchange together with its answer, so out_ is emptied only afterwards.
      // Once empty, it lets the next exchange start within this same call.
      run_.answered(*out_, *answer, page_now_s());
      out_.reset();
      retell_ = true;
    }
  }
  if (!out_) {
    out_ = run_.next_exchange(page_now_s());
    if (out_) start(out_->path, out_->body, limits_);
    retell_ = retell_ || out_;
  }
  for (const classroom::ToKeep& one : run_.to_keep(false)) {
    retell_ = true;
    char where[256] = {};
    morbi_class_keep(run_.games()[one.index].session.c_str(), one.bytes.c_str(), where, sizeof where);
    // A place left empty by the page means the result was not stored, and the run is told so with
    // a reason.
    run_.kept_in(one.index, where, where[0] ? "" : "the browser keeps nothing");
  }
  for (const classroom::Effect& effect : run_.take_effects()) {
    retell_ = true;
    if (!effect.forget.empty()) morbi_class_forget(effect.forget.c_str());
    if (!effect.report.empty()) inner_.report(effect.report);
  }
  tell();
}

// The line beneath the picture, written again only after something that may change it: pump()
// runs at every wait, and most waits change nothing of the class.
void PageClassHost::tell() {
  if (!retell_) return;
  retell_ = false;
  const std::string italian = run_.note(true), english = run_.note(false);
  // The line break keeps the two languages apart in the comparison; joined directly, "ab" with "c"
  // would equal "a" with "bc".
  if (italian + '\n' + english != told_) {
    told_ = italian + '\n' + english;
    morbi_class_note(italian.c_str(), english.c_str());
  }
  if (const auto board = run_.take_board(); board && !board->first.empty())
    morbi_class_board(board->first.c_str(), board->second.c_str());
}

// Leaves the keys untouched and only gives the exchanges a turn.
void PageClassHost::collect_keys(KeyBuffer& keys) {
  (void)keys;
  pump();
}

// As in the window: the save waits for its answer, the page drawing meanwhile, as long as a save may.
void PageClassHost::await_save(std::size_t index, std::unique_lock<std::mutex>& lock) {
  // The lock is open for the whole wait and held again on return, as the caller had it.
  lock.unlock();
  const double until = page_now_s() + longest_save_wait_s();
  // Pumps before the first check, so a save that is ready can start at once. The wait then looks
  // again about every 0.05 s, and ends when the save is settled or the time is up, whichever comes
  // first.
  for (pump(); !run_.save_settled(index) && page_now_s() < until; pump()) {
    if (screen_) inner_.wait(*screen_, held_, page_now_s() + 0.05, WaitReason::Time);
    else WebHost::sleep_until(page_now_s() + 0.05);
  }
  lock.lock();
}

void PageClassHost::keep_sending() {
  for (pump(); run_.has_work(); pump()) {
    const std::optional<double> retry = run_.next_retry();
    // Woken by an answer; a retry's moment is on the steady clock the run was given.
    WebHost::sleep_until(out_ || !retry ? -1 : std::max(*retry, page_now_s() + 0.1));
  }
}

}  // namespace morbi
