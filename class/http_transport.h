// How the class server's requests arrive and its answers leave: one thread waits on every
// connection at once (idle ones, slow ones and the standings' event streams cost no thread), the
// routes run on a few workers, and every request has a deadline for its whole header and its
// whole body, caps on its size, and a share of connections per address.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/http_message.h"

namespace morbi::classroom {

struct TransportLimits {
  std::chrono::milliseconds header_deadline{10'000};  // from the first byte to the header's end
  std::chrono::milliseconds body_deadline{10'000};    // the whole body, after its header
  std::chrono::milliseconds write_deadline{10'000};   // an answer, plus a second for each 64 KiB
  std::chrono::milliseconds idle_timeout{30'000};     // a kept-alive connection waiting for its next request
  std::size_t max_header_bytes = 16 * 1024;           // the request line and every header line
  std::size_t max_header_fields = 100;
  std::size_t max_body = 64 * 1024;  // whatever the transfer encoding
  std::size_t max_connections = 4096;
  std::size_t per_address = 16;      // open connections from one address (IPv6: one /64)
  std::size_t stream_backlog = 256;  // pieces of news an event stream's listener may fall behind
  int workers = 8;                   // threads that run the routes
  int backlog = 1024;                // connections the kernel holds before they are accepted
  // The balancers in front of the server, as exact addresses: a request from one of them is
  // taken as from the client its X-Forwarded-For names, and their connections are not capped
  // per address (every client behind a balancer comes through its address).
  std::vector<std::string> trusted_proxies;
};

/// The routes: one call per request, on a worker thread. A Response with `stream` set becomes an
/// event stream: its header goes out, then `stream` is handed the listener.
using Routes = std::function<void(const Request&, Response&)>;
/// The transport's own refusals (a header too large, a body too slow…): fills the answer.
using Refusal = std::function<void(Response&, int status, const std::string& why)>;

class HttpTransport {
 public:
  HttpTransport(TransportLimits limits, Routes routes, Refusal refusal);
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  /// Takes the address and port for this server alone (0: any free port); the port taken.
  /// Throws std::runtime_error saying why it cannot.
  int bind(const std::string& address, int port);
  /// Calls `tick` every `period` on the transport's thread while it serves (the streams' heartbeat).
  void every(std::chrono::milliseconds period, std::function<void()> tick);
  /// Serves until stop(); false when nothing was bound.
  bool serve();
  /// Any thread; serve() returns soon after.
  void stop();
  bool running() const;
  /// Connections open now (for the tests and the load benchmark's reports).
  std::size_t open_connections() const;

  struct Inside;  // in http_transport.cpp, with its connections

 private:
  std::shared_ptr<Inside> inside_;
};

/// An address as the server writes it (IPv4 mapped into IPv6 written as IPv4); none when the
/// text is no address.
std::optional<std::string> normal_address(std::string_view text);
/// The client a request is from: `peer` itself, unless `peer` is one of `trusted` (normal
/// addresses); then the rightmost address of the X-Forwarded-For headers that is not itself
/// trusted, or `peer` when the header is missing, names no address there, or names only
/// trusted ones.
std::string forwarded_client(const std::string& peer, const HeaderList& headers,
                             const std::vector<std::string>& trusted);

/// The address's share key: an IPv4 address whole, an IPv6 address by its first 64 bits.
std::string address_share(const std::string& address);

}  // namespace morbi::classroom
