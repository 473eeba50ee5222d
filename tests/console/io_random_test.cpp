// The random generator: the same seed gives the same draws; draws lie in [0, 1).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/random.h"

namespace morbi {
namespace {

// Sequences of draws from a seeded generator are compared with one another and checked for range,
// step and spread. Each call seeds a new generator, so two sequences can agree only through the
// seed, not through shared state.
std::vector<float> draws(int seed, int n) {
  Random r;
  r.seed(seed);
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(r.next());
  return out;
}

TEST(Random, SameSeedGivesTheSameTests) {
  EXPECT_EQ(draws(37230, 50), draws(37230, 50));
  EXPECT_EQ(draws(-5, 50), draws(-5, 50));
  EXPECT_NE(draws(37230, 50), draws(37231, 50));
  EXPECT_NE(draws(0, 50), draws(-1, 50));
}

TEST(Random, DrawsAreMultiplesOfTwoToTheMinus24InTheUnitInterval) {
  float low = 1, high = 0;
  double sum = 0;
  const std::vector<float> values = draws(12345, 20000);
  for (float v : values) {
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    // Multiplying a float by 2^24 only changes its exponent, so nothing is rounded and a fraction
    // left over would show a draw off the grid.
    const float scaled = v * 16777216.0f;
    ASSERT_EQ(scaled, std::floor(scaled));
    low = std::min(low, v);
    high = std::max(high, v);
    sum += v;
  }
  // Of 20000 even draws about 20 should fall below 0.001 and as many above 0.999.
  EXPECT_LT(low, 0.001f);
  EXPECT_GT(high, 0.999f);
  EXPECT_NEAR(sum / values.size(), 0.5, 0.01);
}

}  // namespace
}  // namespace morbi
