#include "hosts/class/class_play.h"

#include <chrono>
#include <utility>

namespace morbi::classroom {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPumpEvery = std::chrono::milliseconds(20);  // the window's events while a result is sent
// How long the game's end waits for a result sent at its closing menu and not yet answered.
constexpr auto kEndWait = std::chrono::seconds(3);

double steady_s() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

}  // namespace

ClassGame join_class(const std::string& url, const ExchangeLimits& limits) {
  const std::string server = class_server_base(url);
  Exchanges exchanges(limits);
  return game_of_start(server, exchanges.post(server + std::string(kStartPath), "{}"));
}

ClassPlayHost::ClassPlayHost(Host& inner, ClassGame game, ExchangeLimits limits)
    : ClassHost(inner, std::move(game), limits), exchanges_(limits) {
  run_.take_kept(inner_.kept_unsaved(kKeptClassResults));
  flush();
  courier_ = std::thread([this] { keep_sending(); });
}

ClassPlayHost::~ClassPlayHost() {
  {
    // A result the closing menu sent is given a moment to be answered.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kEndWait, [&] { return stopping_ || !run_.first_answer_pending(); });
  }
  stop();
  if (courier_.joinable()) courier_.join();
  try {
    flush(true);
  } catch (...) {}  // the reports are best told; the results are in their files or told already
}

void ClassPlayHost::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  exchanges_.stop();
}

// The sending thread: whatever exchange the run has due, one at a time; a result or a game not
// taken is asked for again every few seconds until the game ends.
void ClassPlayHost::keep_sending() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::optional<Exchange> exchange = run_.next_exchange(steady_s());
    if (!exchange) {
      const std::optional<double> retry = run_.next_retry();
      const auto woken = [&] { return stopping_; };
      if (retry) changed_.wait_for(lock, std::chrono::duration<double>(std::max(0.0, *retry - steady_s())), woken);
      else changed_.wait(lock);
      continue;
    }
    lock.unlock();
    const Answer answer = exchanges_.post(run_.first().server + exchange->path, exchange->body);
    lock.lock();
    run_.answered(*exchange, answer, steady_s());
    changed_.notify_all();
  }
  run_.end();
}

// The run's news, on the game's thread: its reports, the kept files to remove, and the results
// to keep (all that are left unanswered when the game is ending).
void ClassPlayHost::flush(bool ending) {
  std::unique_lock lock(mutex_);
  std::vector<ToKeep> keep = run_.to_keep(ending);
  lock.unlock();
  for (const ToKeep& one : keep) {
    std::string why;
    const std::string where = inner_.keep_unsaved(kKeptClassResults, inner_.timestamp(), one.bytes, &why);
    lock.lock();
    run_.kept_in(one.index, where, why);
    lock.unlock();
  }
  lock.lock();
  const std::vector<Effect> effects = run_.take_effects();
  lock.unlock();
  for (const Effect& effect : effects) {
    if (!effect.forget.empty()) inner_.forget_kept(effect.forget);
    if (!effect.report.empty()) inner_.report(effect.report);
  }
}

// Keys typed during a pause or an animation wait in the held buffer for the next wait for a key.
void ClassPlayHost::collect_keys(KeyBuffer& keys) {
  (void)keys;
  flush();
  inner_.collect_keys(held_);
}

// Draws and takes the window's events for a moment; closing the window ends every exchange at
// once and keeps the results not yet taken before the program ends.
void ClassPlayHost::pump() {
  if (!screen_) return;
  try {
    inner_.wait(*screen_, held_, inner_.now_s(), WaitReason::Time);
  } catch (...) {
    stop();
    if (courier_.joinable()) courier_.join();
    flush(true);
    throw;
  }
}

void ClassPlayHost::await_save(std::size_t index, std::unique_lock<std::mutex>& lock) {
  // The window keeps drawing while the sending thread waits for the server, as long as a save may.
  const Clock::time_point until = Clock::now() + longest_save_wait();
  while (!changed_.wait_for(lock, kPumpEvery, [&] { return stopping_ || run_.save_settled(index); }) &&
         Clock::now() < until) {
    lock.unlock();
    flush();
    pump();
    lock.lock();
  }
}

}  // namespace morbi::classroom
