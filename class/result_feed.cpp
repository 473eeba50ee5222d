#include "class/result_feed.h"

namespace morbi::classroom {
namespace {

// News kept for a page that missed some while it was sending the last: far more results than a
// class places in the moment a page takes to come back.
constexpr std::size_t kNewsKept = 64;

}  // namespace

void ResultFeed::publish(const std::string& data) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back({++last_, data});
    if (events_.size() > kNewsKept) events_.pop_front();
  }
  changed_.notify_all();
}

std::vector<std::string> ResultFeed::after(std::uint64_t& seen, std::chrono::seconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [&] { return last_ > seen || closed_; });
  std::vector<std::string> out;
  if (closed_) return out;
  for (const Event& e : events_)
    if (e.number > seen) out.push_back(e.data);
  seen = last_;
  return out;
}

std::uint64_t ResultFeed::last() {
  std::lock_guard lock(mutex_);
  return last_;
}

void ResultFeed::close() {
  {
    // Set under the lock, so a page between its look at closed_ and its wait cannot miss it.
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool ResultFeed::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool ResultFeed::add_viewer() {
  std::lock_guard lock(mutex_);
  if (viewers_ >= most_viewers_) return false;
  ++viewers_;
  return true;
}

void ResultFeed::remove_viewer() {
  std::lock_guard lock(mutex_);
  --viewers_;
}

}  // namespace morbi::classroom
