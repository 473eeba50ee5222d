// A client that speaks raw bytes to the class server, from an address of its choosing on the
// loopback network (127.0.0.0/8 is all this machine's): what a browser never sends, and as slowly
// as a hostile client likes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace morbi::test {

class RawClient {
 public:
  /// Connects to 127.0.0.1:`port` from `from`; check connected().
  RawClient(int port, const char* from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in me{};
    me.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &me.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&me), sizeof me) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    // A send waits at most this long for room, so a server that stops reading cannot hang the test.
    timeval wait{0, 200'000};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }

  /// Sends all of `bytes`; false once the server has closed (or stopped reading for long).
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  /// Whether the server has sent something (or closed) that is not read yet.
  bool answered() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  }

  /// Reads what the server sends for up to `wait`, or until `enough` is in it, or the server
  /// closes; everything read so far is kept in heard().
  void read_for(std::chrono::milliseconds wait, std::string_view enough = {}) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!closed_ && (enough.empty() || heard_.find(enough) == std::string::npos)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) {
        if (left.count() <= 0) return;  // (a wait of nothing still looks once)
        continue;
      }
      char bytes[4096];
      const ssize_t n = ::recv(fd_, bytes, sizeof bytes, 0);
      if (n <= 0) closed_ = true;
      else heard_.append(bytes, static_cast<std::size_t>(n));
    }
  }

  const std::string& heard() const { return heard_; }
  /// Whether the server closed the connection (seen by a read).
  bool closed() const { return closed_; }
  /// The status of the first answer heard; 0 when none.
  int status() const {
    if (heard_.rfind("HTTP/1.1 ", 0) != 0 || heard_.size() < 12) return 0;
    return std::stoi(heard_.substr(9, 3));
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string heard_;
};

}  // namespace morbi::test
