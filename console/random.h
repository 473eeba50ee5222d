// The console's random generator: a fixed, portable algorithm (PCG32), so one seed gives the
// same draws on every compiler and standard library.
#pragma once

#include <cstdint>

namespace morbi {

class Random {
 public:
  void seed(int value);
  /// Uniform in [0, 1): the top 24 bits of the next output times 2^-24, exact in a float.
  float next();

 private:
  std::uint64_t state_ = 0x853c49e6748fea9bULL;
  std::uint64_t increment_ = 0xda3e39cb94b95bdbULL;
};

}  // namespace morbi
