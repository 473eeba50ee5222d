// A request as the class server's routes read it, and the answer they write: the server's
// transport fills the one and sends the other, so no route depends on how connections are served.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morbi::classroom {

/// An event stream's listener, kept (weakly) by whoever sends it news. Any thread may send.
class EventSink {
 public:
  virtual ~EventSink() = default;
  /// Queues `text` (already in the stream's format) for the listener; a listener too far behind
  /// is let go.
  virtual void send(std::shared_ptr<const std::string> text) = 0;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// Whether two header names are the same name (header names ignore case).
bool same_header_name(std::string_view a, std::string_view b);

struct Request {
  std::string method;       // "GET", "POST", …
  std::string path;         // the address's path, without its query
  std::string query;        // what follows '?', as sent; may be empty
  HeaderList headers;       // as sent, in order
  std::string body;         // the whole body, already within the server's cap
  std::string remote_addr;  // the client's address, as text

  bool has_header(std::string_view name) const;
  /// The first header of that name; empty when there is none.
  std::string get_header_value(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string content_type;  // empty: no body type said
  HeaderList headers;        // besides Content-Type and Content-Length
  std::string body;
  /// Instead of `body`: bytes many answers share (the game's files), sent without a copy.
  std::shared_ptr<const std::string> shared_body;
  /// Set: the answer is an event stream. Its header goes out, then this is handed the listener,
  /// which lives as long as the connection.
  std::function<void(std::weak_ptr<EventSink>)> stream;

  /// Sets a header, replacing any of the same name.
  void set_header(std::string_view name, std::string value);
  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name) const;
  void set_content(std::string bytes, std::string type);
};

}  // namespace morbi::classroom
