// A request as the class server's routes read it, and the answer they write: the server's
// transport fills the one and sends the other, so no route depends on how connections are served.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morbi::classroom {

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

  /// Sets a header, replacing any of the same name.
  void set_header(std::string_view name, std::string value);
  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name) const;
  void set_content(std::string bytes, std::string type);
};

}  // namespace morbi::classroom
