// One request to the class server and its answer, as a client that does not trust the server:
// the whole answer (headers and body, whatever its transfer encoding) is capped in size, the whole
// exchange (connecting, sending, every byte of the answer) has one deadline, and another thread
// can end an exchange under way at once. libcurl does the HTTP; this file only bounds it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "hosts/classplay/class_run.h"

namespace morbi::classroom {

/// Exchanges with one server, one at a time, on whichever thread calls post().
class Exchanges {
 public:
  explicit Exchanges(ExchangeLimits limits = {});
  ~Exchanges();
  Exchanges(const Exchanges&) = delete;
  Exchanges& operator=(const Exchanges&) = delete;

  /// POSTs `json` to `url` ("http://HOST:PORT/api/result") as application/json.
  Answer post(const std::string& url, const std::string& json);
  /// From any thread: ends the exchange under way at once, and every later one before it starts.
  void stop();
  bool stopped() const { return stopped_; }
  const ExchangeLimits& limits() const { return limits_; }

 private:
  ExchangeLimits limits_;
  std::atomic<bool> stopped_{false};
  void* multi_ = nullptr;  // the CURLM handle, woken by stop()
};

}  // namespace morbi::classroom
