// Listening on the board's channel: LISTEN on a connection of its own, the notifications
// read as they arrive, every wait bounded.
#include "store/board_news.h"

#include <charconv>
#include <vector>

#include <libpq-fe.h>
#include <poll.h>

#include "store/pg_store.h"

namespace morbi::store {
namespace {

// The views point into `text` and last only as long as it does. Two spaces in a row give an empty
// word, which `number_of` refuses.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    // With no space left, `find` gives npos: the word runs to the end and `at` lands past it,
    // ending the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

template <typename Number>
std::optional<Number> number_of(std::string_view word) {
  Number n{};
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
  // The number must fill the whole word: "12x" stops at the x and is refused.
  if (ec != std::errc{} || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return n;
}

}  // namespace

std::optional<BoardNews> read_news(std::string_view payload) {
  const std::vector<std::string_view> words = words_of(payload);
  BoardNews news;
  if (words.size() == 2 && words[0] == "reset") {
    news.what = BoardNews::What::Reset;
  } else if (words.size() == 4 && words[0] == "placed") {
    const auto place = number_of<int>(words[2]);
    const auto journal = number_of<std::int64_t>(words[3]);
    // Place 0 stands for off the board: "placed 3 0 41" gives epoch 3, no place and journal id 41.
    if (!place || !journal || *place < 0 || *place > 20) return std::nullopt;
    if (*place > 0) news.place = *place;
    news.journal_id = *journal;
  } else {
    return std::nullopt;
  }
  const auto epoch = number_of<int>(words[1]);
  if (!epoch) return std::nullopt;
  news.epoch = *epoch;
  return news;
}

BoardListener::BoardListener(const std::string& conninfo, const Waits& waits) : db_(conninfo, waits) {
  db_.exec("LISTEN " + std::string(kBoardChannel));
}

int BoardListener::socket() const { return PQsocket(db_.raw()); }

std::optional<BoardNews> BoardListener::next(std::chrono::milliseconds longest) {
  const auto deadline = std::chrono::steady_clock::now() + longest;
  pg_conn* conn = db_.raw();
  for (;;) {
    if (PQconsumeInput(conn) == 0)
      throw StoreError("the board's listener lost the database: " + std::string(PQerrorMessage(conn)));
    // Queued notifications are read before the time left is checked, so news already here is
    // returned even when `longest` is zero. One that gives no news is dropped and the loop goes
    // on.
    while (PGnotify* note = PQnotifies(conn)) {
      std::optional<BoardNews> news;
      if (std::string_view(note->relname) == kBoardChannel) news = read_news(note->extra);
      // `news` holds no pointer into the note, so it outlives this.
      PQfreemem(note);
      if (news) return news;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // The time left was cut to whole milliseconds, so the poll gets one more, lest it wake just
    // short of the deadline.
    pollfd watch{PQsocket(conn), POLLIN, 0};
    if (watch.fd < 0) throw StoreError("the board's listener has no connection to the database");
    ::poll(&watch, 1, static_cast<int>(left.count()) + 1);
  }
}

}  // namespace morbi::store
