// The newest results, for the standings pages that listen (Server-Sent Events): each page waits
// for news on a thread of the server's own, so the pages listening at once are counted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace morbi::classroom {

class ResultFeed {
 public:
  /// `most_viewers`: the standings pages that may listen at once.
  explicit ResultFeed(std::size_t most_viewers) : most_viewers_(most_viewers) {}

  /// A result (or a reset) for every page listening; the oldest news is let go.
  void publish(const std::string& data);
  /// The news after `seen`, waiting up to `wait` for some; `seen` moves on. Nothing once closed.
  std::vector<std::string> after(std::uint64_t& seen, std::chrono::seconds wait);
  /// The number of the newest news.
  std::uint64_t last();

  /// Ends every wait at once, and every one to come: the server is stopping.
  void close();
  bool closed();

  /// A page starts listening, unless as many listen as the feed serves.
  bool add_viewer();
  /// A page stopped listening.
  void remove_viewer();

 private:
  struct Event {
    std::uint64_t number;
    std::string data;
  };
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> events_;
  std::uint64_t last_ = 0;
  bool closed_ = false;
  std::size_t most_viewers_;
  std::size_t viewers_ = 0;
};

}  // namespace morbi::classroom
