// How often one address may start games, send results or ask for a reset: a bucket per address
// and kind that fills again at a steady pace.
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace morbi::classroom {

class RateLimits {
 public:
  /// `per_minute` of each kind from one address; 0 or less: no limit.
  explicit RateLimits(int per_minute) : per_minute_(per_minute) {}
  /// Whether one more request of `kind` from `address` may be served now; it counts if so.
  bool allow(const std::string& address, const char* kind);

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;  // seconds on the steady clock of the last fill
  };
  int per_minute_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

}  // namespace morbi::classroom
