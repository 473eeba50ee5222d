// Small pieces every file routine of the platform shares: a descriptor closed when it goes out
// of scope, and errno as an error code.
#pragma once

#include <cerrno>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace morbi::platform {

/// A descriptor closed when it goes out of scope.
struct OwnedFd {
  int fd = -1;
  OwnedFd() = default;
  explicit OwnedFd(int f) : fd(f) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  OwnedFd(OwnedFd&& other) noexcept : fd(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~OwnedFd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
  void reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

/// The system's error `e` (errno by default) as an error code.
inline std::error_code system_error_code(int e = errno) { return {e, std::generic_category()}; }

}  // namespace morbi::platform
