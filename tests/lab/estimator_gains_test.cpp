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

// The printed gains, the eigenvalues they place and the verdict on their digits, against roots
// worked out apart from the program: exact rational gains, each set printed with the fewest
// digits whose roots (mpmath, 60 digits) lie within 0.004 of the wanted ones, by
// tests/lab/independent_roots.py. Fast and clustered sets are where too few digits in the roots
// printed wrong figures and pairs that were not conjugate.
struct IndependentCase {
  lab::IntRow c;
  const char* typed;
  int digits;  // the fewest that place every eigenvalue within 0.004, or 15 when none do
  const char* gains[6];
  double roots[6][2];  // of the printed gains, slowest first
  double miss;         // their worst distance from the wanted ones
};

TEST(LabGains, PrintedGainsAndTheirEigenvaluesAgreeWithIndependentRoots) {
  const IndependentCase cases[] = {
      {{1, 0, 0, 0, 0, 0},
       "5",
       12,
       {"-31.5", "-354.55", "-53.0625", "512.391714286", "76.303622449", "-69.7994323199"},
       {{-4.99981432313, 0.0},
        {-5.10096465001, 0.0},
        {-5.19805911541, 0.0},
        {-5.30198786819, 0.0},
        {-5.3989656862, 0.0},
        {-5.50020835706, 0.0}},
       0.00198787},
      {{1, 0, 0, 0, 0, 0},
       "20",
       15,
       {"-121.5", "-6092.05", "-8108.36862244898", "-110370.650377551", "-89767.5294002499", "-119884.105804665"},
       {{-19.999835939, 0.0},
        {-20.1008423155, 0.0},
        {-20.1983178688, 0.0},
        {-20.30170515, 0.0},
        {-20.3991234985, 0.0},
        {-20.5001752281, 0.0}},
       0.00170515},
      {{1, 0, 0, 0, 0, 0},
       "99.5",
       15,
       {"-598.5", "-149192.05", "-1010976.9375", "-75320299.1707857", "-306459139.293673", "-4977424816.31372"},
       {{-99.3460350732, 0.198834608065},
        {-99.3460350732, -0.198834608065},
        {-99.7498385376, 0.39977761315},
        {-99.7498385376, -0.39977761315},
        {-100.154126389, 0.199119274096},
        {-100.154126389, -0.199119274096}},
       0.402912},
      {{1, 0, 0, 0, 0, 0},
       "-100,-99,-98,-97,-96,-95",
       15,
       {"-585", "-142526.2", "-943845.765306122", "-68706717.2040816", "-273169407.488546", "-4330493680.86939"},
       {{-95.0000851362, 0.0},
        {-95.9995661504, 0.0},
        {-97.0008856268, 0.0},
        {-97.9990968391, 0.0},
        {-99.0004601666, 0.0},
        {-99.9999060808, 0.0}},
       0.000903161},
      {{1, 0, 1, 0, 0, 0},
       "-100,-99,-98,-97,-96,-95",
       15,
       {"273168822.488546", "4330351154.66939", "-273169407.488546", "-4330493680.86939", "-548226506.507705",
        "-8798400796.14694"},
       {{-94.9505674454, 0.0},
        {-96.4036031914, 0.270521821354},
        {-96.4036031914, -0.270521821354},
        {-98.5927224337, 0.302183251658},
        {-98.5927224337, -0.302183251658},
        {-100.056781304, 0.0}},
       0.665308},
      {{1, 0, 1, 0, 0, 0},
       "20",
       15,
       {"89646.0294002499", "113792.055804665", "-89767.5294002499", "-119884.105804665", "-195751.796045398",
        "-460509.512364431"},
       {{-19.9854467077, 0.0},
        {-20.1298819888, 0.0750132464254},
        {-20.1298819888, -0.0750132464254},
        {-20.3697097084, 0.0763974956537},
        {-20.3697097084, -0.0763974956537},
        {-20.5153698979, 0.0}},
       0.103422},
      {{1, 0, 0, 0, 0, 0},
       "-2+3i,-3+1i,-5,-6",
       6,
       {"-21", "-128.2", "15.2959", "269.204", "6.53353", "-174.112"},
       {{-1.99999057418, 3.00000572735},
        {-1.99999057418, -3.00000572735},
        {-3.0001285615, 0.999889044776},
        {-3.0001285615, -0.999889044776},
        {-4.99949175382, 0.0},
        {-6.00026997483, 0.0}},
       0.000508246},
      {{1, 0, 1, 0, 0, 0},
       "-1+2i,-1.5+0.5i,-4+4i",
       5,
       {"0.46481", "52.599", "-13.465", "-79.299", "21.683", "-1.2813"},
       {{-0.999991876409, 1.99997123248},
        {-0.999991876409, -1.99997123248},
        {-1.50022283692, 0.499436604237},
        {-1.50022283692, -0.499436604237},
        {-3.99988028667, 3.99973783522},
        {-3.99988028667, -3.99973783522}},
       0.000605864},
      {{1, 0, 0, 0, 0, 0},
       "-0.5,-1,-10,-20,-50,-100",
       5,
       {"-181.5", "-9911.7", "-9386.1", "-35279", "11039", "97690"},
       {{-0.500030297125, 0.0},
        {-0.999938100896, 0.0},
        {-10.0002265457, 0.0},
        {-19.999623125, 0.0},
        {-50.0002574893, 0.0},
        {-99.9999244419, 0.0}},
       0.000376875},
  };
  for (const IndependentCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "c = " << k.c[0] << k.c[2] << ", typed " << k.typed);
    const auto entry = lab::read_eigenvalues(k.typed);
    ASSERT_TRUE(std::holds_alternative<std::vector<lab::Eigenvalue>>(entry));
    const auto& wanted = std::get<std::vector<lab::Eigenvalue>>(entry);
    const lab::PrintedGains printed = lab::printed_gains(k.c, 6, wanted, lab::ackermann_gains(k.c, 6, wanted));
    EXPECT_EQ(printed.digits, k.digits);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(printed.text[i], k.gains[i]) << "l" << i + 1;
    // Every figure the screen prints (three decimals) is the independent root's.
    ASSERT_EQ(printed.eigenvalues.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      const lab::Eigenvalue want(k.roots[i][0], k.roots[i][1]);
      EXPECT_LT(std::abs(printed.eigenvalues[i] - want), 1e-9) << i;
      EXPECT_EQ(lab::eigenvalue_text(printed.eigenvalues[i], 3), lab::eigenvalue_text(want, 3)) << i;
    }
    // Pairs are exact conjugates, next to each other, +i first.
    for (int i = 0; i < 6; ++i) {
      const lab::Eigenvalue z = printed.eigenvalues[i];
      if (z.imag() > 0) {
        ASSERT_LT(i, 5);
        EXPECT_EQ(printed.eigenvalues[i + 1], std::conj(z)) << i;
      }
    }
    // The verdict and the figure the caption gives.
    EXPECT_NEAR(printed.miss, k.miss, 1e-6);
    EXPECT_EQ(printed.miss <= lab::kPlacementTolerance, k.miss <= 0.004);
  }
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
      // Both halves of a pair typed: still the one pair, whichever half comes first.
      {"-1+2i,-1-2i,-3,-4,-5,-6", V{{-1, 2}, {-1, -2}, -3, -4, -5, -6}},
      {"-1-2i,-3,-1+2i,-4,-5,-6", V{{-1, -2}, {-1, 2}, -3, -4, -5, -6}},
      {"-1+2i,-1-2i,-3,-4", F::WrongCount},                                    // four, not six
      {"-1+2i,-1+2i,-3,-4", V{{-1, 2}, {-1, -2}, {-1, 2}, {-1, -2}, -3, -4}},  // the same half twice: two pairs
      {"-1+2i,-1-2i,-1+2i,-1-2i,-3,-4", V{{-1, 2}, {-1, -2}, {-1, 2}, {-1, -2}, -3, -4}},
      // Blanks around the signs of a complex number.
      {"-1 + 2i, -3, -4, -5, -6", V{{-1, 2}, {-1, -2}, -3, -4, -5, -6}},
      {"- 1 - 2 i,-3,-4,-5,-6", V{{-1, -2}, {-1, 2}, -3, -4, -5, -6}},
      {"-1 + 2 3i,-3,-4,-5,-6", F::NotANumber},  // a blank inside a number is not read
      {"- 1 - 2i, -3, -4, -5, -6", V{{-1, -2}, {-1, 2}, -3, -4, -5, -6}},
      {"-1 +i,-3,-4,-5,-6", V{{-1, 1}, {-1, -1}, -3, -4, -5, -6}},
      {"0", F::NotDecaying},
      // Real parts of 0 or more are read: the lab warns of an error that grows.
      {"-1,-2,0,-4,-5,-6", V{-1, -2, 0, -4, -5, -6}},
      {"-1,-2,3,-4,-5,-6", V{-1, -2, 3, -4, -5, -6}},
      {"0+2i,-3,-4,-5,-6", V{{0, 2}, {0, -2}, -3, -4, -5, -6}},
      // Nearer 0 than the screen's two decimals show: too slow, whichever side.
      {"-0.0001,-2,-3,-4,-5,-6", F::TooSlow},
      {"-0.009,-2,-3,-4,-5,-6", F::TooSlow},
      {"0.001,-2,-3,-4,-5,-6", F::TooSlow},
      {"-0.01,-2,-3,-4,-5,-6", V{-0.01, -2, -3, -4, -5, -6}},
      {"0.001", F::TooSlow},
      {"-0.0001", F::TooSlow},
      {"-1,-2,-3", F::WrongCount},
      {"-1+i,-2+i,-3+i,-4+i", F::WrongCount},
      {"-1,-2,-3,-4,-5,-6,-7", F::WrongCount},
      {"abc", F::NotANumber},
      {"", F::NotANumber},
      {"-1,,-3,-4,-5,-6", F::NotANumber},
      {"-1,-2,-3,-4,-5,-6,", F::NotANumber},
      {"1e5", F::NotANumber},
      {"-4,8", F::WrongCount},  // a decimal comma reads as two values
      {"-1,-2,-3,-4,-5,101", F::TooFast},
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
