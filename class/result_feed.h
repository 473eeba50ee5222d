// The newest results, for the standings pages that listen (Server-Sent Events): each page is an
// event stream the feed sends to, costing no thread; a page that comes back after a break says
// the last news it heard and is sent what it missed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "class/http_message.h"

namespace morbi::classroom {

class ResultFeed {
 public:
  /// `most_viewers`: the standings pages that may listen at once (each costs a connection's memory).
  explicit ResultFeed(std::size_t most_viewers) : most_viewers_(most_viewers) {}

  /// A result (or a reset) for every page listening, numbered; the oldest news kept is let go.
  void publish(const std::string& data);
  /// The news kept after number `seen` (the newest 64 at most), oldest first.
  std::vector<std::string> after(std::uint64_t seen);
  /// The number of the newest news.
  std::uint64_t last();

  /// A page starts listening, first sent the news after `seen`; false when as many pages listen
  /// as the feed serves, or the feed is closed. A page whose connection ends leaves by itself.
  bool add_viewer(std::weak_ptr<EventSink> viewer, std::uint64_t seen);
  /// Whether one more page could listen now.
  bool has_room();
  /// The pages listening now.
  std::size_t viewers();
  /// A line that says nothing, to every page: it keeps proxies and the page's watchdog content.
  void heartbeat();

  /// Nothing more is sent, and no page is kept: the server is stopping.
  void close();
  bool closed();

  /// One news item as the stream carries it: its number, then its data.
  static std::string event_text(std::uint64_t number, const std::string& data);

 private:
  struct Event {
    std::uint64_t number;
    std::string data;
  };
  // The pages still there, the gone ones forgotten; under the lock.
  std::vector<std::shared_ptr<EventSink>> live_viewers();
  void send_all(const std::shared_ptr<const std::string>& text);

  std::mutex mutex_;
  std::deque<Event> events_;
  std::uint64_t last_ = 0;
  bool closed_ = false;
  std::size_t most_viewers_;
  std::vector<std::weak_ptr<EventSink>> viewers_;
};

}  // namespace morbi::classroom
