// News of the board from every server sharing it: a listener connection hears what any
// server's placing or reset told the board's channel, as each transaction commits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/pg_connection.h"

namespace morbi::store {

struct BoardNews {
  enum class What { Placed, Reset } what = What::Placed;
  int epoch = 0;
  std::optional<int> place;  // Placed: the place, none when off the board
  std::int64_t journal_id = 0;
};

/// The news a placing or reset sent, or none when the text is not such news.
std::optional<BoardNews> read_news(std::string_view payload);

class BoardListener {
 public:
  /// Connects and listens; throws StoreError when it cannot.
  explicit BoardListener(const std::string& conninfo, const Waits& waits = {});
  /// The next news, waiting at most `longest`; none when nothing came. Throws StoreError when
  /// the connection is lost (news sent meanwhile is not heard: read the board again).
  std::optional<BoardNews> next(std::chrono::milliseconds longest);
  /// The connection's socket, for a server that waits on many things at once.
  int socket() const;

 private:
  PgConnection db_;
};

}  // namespace morbi::store
