#include "console/random.h"

namespace morbi {

// PCG32 (XSH RR). A seed sets the state as pcg32_srandom does, on the fixed stream of
// `increment_`: state 0, one step, add the seed (sign-extended to 64 bits), one step.
void Random::seed(int value) {
  state_ = 0;
  next();
  state_ += static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  next();
}

float Random::next() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + increment_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rotation = static_cast<std::uint32_t>(old >> 59u);
  const std::uint32_t out = (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
  return static_cast<float>(out >> 8) * (1.0f / 16777216.0f);
}

}  // namespace morbi
