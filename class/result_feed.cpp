/*
 * Numbers each piece of news, keeps the newest ones and sends them to the pages that listen. A
 * publish stores the item under the lock, then hands one shared text to the viewers still alive. A
 * returning page is registered and caught up from the same store. Viewers are held weakly, so a
 * page whose connection ended drops out at the next count or send. Closing is final.
 */
#include "class/result_feed.h"

#include <algorithm>

namespace morbi::classroom {
namespace {

// News kept for a page that comes back after a break: far more results than a class places in
// the moment a page takes to come back.
constexpr std::size_t kNewsKept = 64;

}  // namespace

// The blank line ends the event, so number 7 with data x goes out as "id: 7", "data: x" and an
// empty line. The data must itself be one line.
std::string ResultFeed::event_text(std::uint64_t number, const std::string& data) {
  return "id: " + std::to_string(number) + "\ndata: " + data + "\n\n";
}

void ResultFeed::publish(const std::string& data) {
  std::shared_ptr<const std::string> text;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    // Numbers start at 1, so a page that has seen 0 gets everything kept.
    events_.push_back({++last_, data});
    if (events_.size() > kNewsKept) events_.pop_front();
    text = std::make_shared<const std::string>(event_text(last_, data));
  }
  send_all(text);
}

std::vector<std::string> ResultFeed::after(std::uint64_t seen) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Event& e : events_)
    if (e.number > seen) out.push_back(e.data);
  return out;
}

std::uint64_t ResultFeed::last() {
  std::lock_guard lock(mutex_);
  return last_;
}

// Needs mutex_ held by the caller. The strong pointers returned keep each sink alive after the
// lock is released.
std::vector<std::shared_ptr<EventSink>> ResultFeed::live_viewers() {
  std::vector<std::shared_ptr<EventSink>> live;
  std::erase_if(viewers_, [&](const std::weak_ptr<EventSink>& v) {
    if (auto sink = v.lock()) {
      live.push_back(std::move(sink));
      return false;
    }
    return true;
  });
  return live;
}

bool ResultFeed::add_viewer(std::weak_ptr<EventSink> viewer, std::uint64_t seen) {
  std::shared_ptr<EventSink> sink = viewer.lock();
  if (!sink) return false;
  std::string missed;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || live_viewers().size() >= most_viewers_) return false;
    // Registered under the same lock that reads events_: an item published meanwhile is either in
    // events_ already or finds this page in viewers_.
    viewers_.push_back(std::move(viewer));
    for (const Event& e : events_)
      if (e.number > seen) missed += event_text(e.number, e.data);
  }
  if (!missed.empty()) sink->send(std::make_shared<const std::string>(std::move(missed)));
  return true;
}

bool ResultFeed::has_room() {
  std::lock_guard lock(mutex_);
  return !closed_ && live_viewers().size() < most_viewers_;
}

std::size_t ResultFeed::viewers() {
  std::lock_guard lock(mutex_);
  return live_viewers().size();
}

// A line starting with a colon is a comment in an event stream; without an id it leaves the page's
// last number alone.
void ResultFeed::heartbeat() { send_all(std::make_shared<const std::string>(": still here\n\n")); }

void ResultFeed::send_all(const std::shared_ptr<const std::string>& text) {
  std::vector<std::shared_ptr<EventSink>> live;
  {
    std::lock_guard lock(mutex_);
    // Looked at again because publish lets go of the lock before it calls here, and a close may
    // come in between.
    if (closed_) return;
    live = live_viewers();
  }
  // Sent outside the lock: a send only queues, but it need not wait for other pages' turns.
  for (const auto& sink : live) sink->send(text);
}

void ResultFeed::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  viewers_.clear();
}

bool ResultFeed::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace morbi::classroom
