#include "class/rate_limits.h"

#include <algorithm>
#include <chrono>

#include "class/http_transport.h"

namespace morbi::classroom {
namespace {

// Buckets kept at the most: a storm of addresses (forged or not) empties the table rather than
// growing it without end.
constexpr std::size_t kMaxAddressesTracked = 20000;

}  // namespace

bool RateLimits::allow(const std::string& address, const char* kind) {
  if (per_minute_ <= 0) return true;
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kMaxAddressesTracked) buckets_.clear();  // an address storm: start counting afresh
  // An IPv6 client chooses among its network's 2^64 addresses: the bucket is the network's.
  Bucket& b = buckets_[address_share(address) + " " + kind];
  if (b.at == 0) {
    b.tokens = per_minute_;
    b.at = now;
  }
  b.tokens = std::min<double>(per_minute_, b.tokens + (now - b.at) * per_minute_ / 60.0);
  b.at = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace morbi::classroom
