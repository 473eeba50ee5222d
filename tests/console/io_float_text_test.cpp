// Floats as decimal text: the leaderboard's points and the items' numbers must give the same bits
// on every host. On a desktop library with the floating-point <charconv>, that library is the
// independent judge; the hand-made table holds everywhere.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/float_text.h"

namespace morbi {
namespace {

TEST(FloatText, WritesTheFewestDigitsInFixedNotation) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {0.59999996f, "0.59999996"},
      {0.6f, "0.6"},
      {1.5e-5f, "0.000015"},
      {2500.f, "2500"},
      {-3.f, "-3"},
      {16777216.f, "16777216"},
      {1e10f, "10000000000"},
      {3.4028235e38f, "340282346638528859811704183484516925440"},
      {0.3f, "0.3"},
      {8388607.5f, "8388607.5"},
      {1.f / 3, "0.33333334"},
      {1e-45f, "0.000000000000000000000000000000000000000000001"},
  };
  for (const Case& c : cases) EXPECT_EQ(float_to_fixed(c.value), c.text) << "for the float " << c.text;
}

TEST(FloatText, ReadsTheNearestFloatAndRefusesTooLarge) {
  struct Case {
    const char* text;
    std::optional<float> value;
  };
  const std::vector<Case> cases = {
      {"0.1", 0.1f},
      {".5", 0.5f},
      {"5.", 5.f},
      {"1e3", 1000.f},
      {"1E-3", 0.001f},
      {"3.4028235e38", 3.4028235e38f},
      {"1e-40", 1e-40f},  // subnormal, kept
      {"1e-46", 0.f},     // too small to tell from zero
      {"123456789012345678901234567890", 1.2345679e29f},
      {"3.4028236e38", std::nullopt},  // rounds past the largest float
      {"1e39", std::nullopt},
      {"1e999999", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<float> got = float_from_decimal(c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(*c.value)) << c.text;
    }
  }
}

#if defined(__cpp_lib_to_chars)
// Every power of two with its neighbours (where shortest forms are hardest), and random bit
// patterns, against the standard library's own shortest form and reader.
TEST(FloatText, AgreesWithTheStandardLibraryBitForBit) {
  std::vector<float> values;
  for (int e = -149; e < 128; ++e) {
    const float p = std::ldexp(1.0f, e);
    values.insert(values.end(), {p, std::nextafter(p, 0.f), std::nextafter(p, std::numeric_limits<float>::infinity())});
  }
  std::mt19937 random(20260101);
  for (int i = 0; i < 200000; ++i) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (std::isfinite(f) && f != 0) values.push_back(f);
  }
  int differ = 0;
  for (const float f : values) {
    char text[64];
    const bool whole = std::trunc(f) == f;
    const auto end = whole ? std::to_chars(text, text + sizeof text, f, std::chars_format::fixed, 0).ptr
                           : std::to_chars(text, text + sizeof text, f, std::chars_format::fixed).ptr;
    const std::string expected(text, end);
    const std::string got = float_to_fixed(f);
    if (got != expected && differ++ < 5) ADD_FAILURE() << "wrote " << got << " for " << expected;
    const std::string magnitude = expected[0] == '-' ? expected.substr(1) : expected;
    const std::optional<float> back = float_from_decimal(magnitude);
    if (!back || *back != std::fabs(f)) {
      if (differ++ < 5) ADD_FAILURE() << "read " << magnitude << " as another float";
    }
  }
  EXPECT_EQ(differ, 0) << "of " << values.size() << " floats";
}
#endif

}  // namespace
}  // namespace morbi
