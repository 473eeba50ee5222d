// The lab's printed gains, read back as the screen prints them, place the wanted eigenvalues:
// the eigenvalues of A + l c are found here, in long double, from the matrix of the lesson's
// page 4 (g = 9.8), and the gains of the lesson's own set are page 7's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "lab/eigenvalue_entry.h"
#include "lab/estimator_gains.h"
#include "lab/observability.h"
#include "tests/lab/error_polynomial.h"
#include "tests/lesson/eigenvalues.h"

namespace morbi {
namespace {

using test::Complex;
using test::Real;

struct GainCase {
  const char* typed;  // as the student types the eigenvalues
  lab::IntRow c;
};

TEST(LabGains, PrintedGainsPlaceTheTypedEigenvaluesWithinAHundredthPerSecond) {
  const GainCase cases[] = {
      {"-1,-2,-3,-4,-5,-6", {1, 0, 0, 0, 0, 0}},
      {"-2+3i,-3+1i,-5,-6", {1, 0, 0, 0, 0, 0}},
      {"-1+2i,-1.5+0.5i,-4+4i", {1, 0, 0, 0, 0, 0}},
      {"-4.8,-4.9,-5,-5.1,-5.2,-5.3", {1, 0, 0, 0, 0, 0}},
      {"20", {1, 0, 0, 0, 0, 0}},
      {"5", {1, 0, 1, 0, 0, 0}},
      {"-0.5,-1,-1.5,-2,-2.5,-3", {1, 0, 1, 0, 0, 0}},
  };
  for (const GainCase& k : cases) {
    SCOPED_TRACE(k.typed);
    const auto entry = lab::read_eigenvalues(k.typed);
    ASSERT_TRUE(std::holds_alternative<std::vector<lab::Eigenvalue>>(entry));
    const auto& wanted = std::get<std::vector<lab::Eigenvalue>>(entry);
    const int rank = lab::observe(k.c).rank;
    ASSERT_EQ(rank, 6);
    const lab::PrintedGains printed = lab::printed_gains(k.c, rank, wanted, lab::ackermann_gains(k.c, rank, wanted));

    std::array<Real, 6> l{};
    for (int i = 0; i < 6; ++i) l[i] = std::strtold(printed.text[i].c_str(), nullptr);
    const auto found = test::roots(test::error_polynomial(k.c, l));
    std::vector<Complex> want;
    for (const lab::Eigenvalue& z : wanted) want.emplace_back(z.real(), z.imag());
    EXPECT_LE(test::worst_miss(found, want), 0.01L) << printed.digits << " digits";

    // The eigenvalues the screen says the printed gains give are the ones found here.
    std::vector<Complex> shown;
    for (const lab::Eigenvalue& z : printed.eigenvalues) shown.emplace_back(z.real(), z.imag());
    EXPECT_LE(test::worst_miss(found, shown), 0.01L);
  }
}

// The identity above agrees with the plain characteristic polynomial of A + l c where the gains
// are small enough for the latter to keep its digits.
TEST(LabGains, TheAdjugateFormAgreesWithThePlainPolynomialForSmallGains) {
  const std::array<Real, 6> l = {-3, 2, -7, 5, 1, -4};
  test::Matrix m = test::pendulum_matrix();
  for (int i = 0; i < 6; ++i) m[i][0] += l[i];
  const auto plain = test::characteristic_polynomial(m);
  const auto adjugate = test::error_polynomial({1, 0, 0, 0, 0, 0}, l);
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(adjugate[k], plain[k], 1e-6L * (1 + std::abs(plain[k]))) << k;
}

// The lesson's six eigenvalues give page 7's gains (worked out by the trajectories tool).
TEST(LabGains, TheLessonsEigenvaluesGivePageSevensGains) {
  const std::vector<lab::Eigenvalue> wanted = {-4.8, -4.9, -5, -5.1, -5.2, -5.3};
  const lab::Vector l = lab::ackermann_gains({1, 0, 0, 0, 0, 0}, 6, wanted);
  const double page7[6] = {-30.3, -323.65, -40.4257653061, 503.2951326531, 69.3911645148, -121.6949591837};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(l[i], page7[i], 1e-8 * std::abs(page7[i])) << "l" << i + 1;
  // Six eigenvalues 0.1 apart need many digits: two decimals would move them by more than 1/s.
  EXPECT_GE(lab::printed_gains({1, 0, 0, 0, 0, 0}, 6, wanted, l).digits, 8);
}

// An output that cannot see the cart places four eigenvalues; the cart's two stay at zero.
TEST(LabGains, AnAngleAlonePlacesTheAnglesAndLeavesTheCartAtZero) {
  const std::vector<lab::Eigenvalue> wanted = {-4, -5, -6, -7, -8, -9};
  const lab::IntRow c = {0, 0, 1, 0, 0, 0};
  const lab::Vector l = lab::ackermann_gains(c, 4, wanted);
  std::array<Real, 6> gains{};
  for (int i = 0; i < 6; ++i) gains[i] = l[i];
  const auto found = test::roots(test::error_polynomial(c, gains));
  EXPECT_LE(test::worst_miss(found, {-4, -5, -6, -7, Complex(0), Complex(0)}), 1e-4L);
}

// The cart's velocity sees five of the six: a pair the count would split is placed as its real
// part, and the cart's position keeps its eigenvalue 0.
TEST(LabGains, AnOddRankPlacesASplitPairAsItsRealPart) {
  const lab::IntRow c = {0, 1, 0, 0, 0, 0};
  ASSERT_EQ(lab::observe(c).rank, 5);
  const std::vector<lab::Eigenvalue> wanted = {-1, -2, -3, -4, {-5, 1}, {-5, -1}};
  const lab::Vector l = lab::ackermann_gains(c, 5, wanted);
  std::array<Real, 6> gains{};
  for (int i = 0; i < 6; ++i) gains[i] = l[i];
  const auto found = test::roots(test::error_polynomial(c, gains));
  EXPECT_LE(test::worst_miss(found, {-1, -2, -3, -4, -5, 0}), 1e-4L);
}

struct EntryCase {
  const char* typed;
  std::variant<std::vector<lab::Eigenvalue>, cues::LabRefusal> expected;
};

TEST(LabEigenvalueEntry, TypedEigenvaluesAreReadOrRefusedWithTheirReason) {
  using V = std::vector<lab::Eigenvalue>;
  using F = cues::LabRefusal;
  const EntryCase cases[] = {
      {"5", V{-5, -5.1, -5.2, -5.3, -5.4, -5.5}},
      {" -2 ", V{-2, -2.1, -2.2, -2.3, -2.4, -2.5}},
      {"-1,-2,-3,-4,-5,-6", V{-1, -2, -3, -4, -5, -6}},
      {"-2+3i, -5, -6, -1-i", V{{-2, 3}, {-2, -3}, -5, -6, {-1, -1}, {-1, 1}}},
      {"0", F::NotDecaying},
      {"-1,-2,0,-4,-5,-6", F::NotDecaying},
      {"-1,-2,3,-4,-5,-6", F::NotDecaying},
      {"-1,-2,-3", F::WrongCount},
      {"-1+i,-2+i,-3+i,-4+i", F::WrongCount},
      {"-1,-2,-3,-4,-5,-6,-7", F::WrongCount},
      {"abc", F::NotANumber},
      {"", F::NotANumber},
      {"-1,,-3,-4,-5,-6", F::NotANumber},
      {"-1,-2,-3,-4,-5,-6,", F::NotANumber},
      {"1e5", F::NotANumber},
      {"-4,8", F::NotDecaying},  // a decimal comma reads as two values, the second positive
      {"200", F::TooFast},
      {"-1,-2,-3,-4,-5,-101", F::TooFast},
      {"-1+200i,-3,-4,-5,-6", F::TooFast},
  };
  for (const EntryCase& k : cases) {
    SCOPED_TRACE(std::string("typed '") + k.typed + "'");
    const lab::EigenvalueEntry got = lab::read_eigenvalues(k.typed);
    if (const auto* values = std::get_if<V>(&k.expected)) {
      ASSERT_TRUE(std::holds_alternative<V>(got));
      const V& read = std::get<V>(got);
      ASSERT_EQ(read.size(), values->size());
      for (std::size_t i = 0; i < read.size(); ++i) EXPECT_NEAR(std::abs(read[i] - (*values)[i]), 0, 1e-12) << i;
    } else {
      ASSERT_TRUE(std::holds_alternative<cues::LabRefused>(got));
      EXPECT_EQ(std::get<cues::LabRefused>(got).why, std::get<F>(k.expected));
    }
  }
}

}  // namespace
}  // namespace morbi
