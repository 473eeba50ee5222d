// Every output of the lab's menu: the exact rank, hidden directions and det O must agree with a
// floating-point computation made here from the lesson's matrix A (g = 9.8): singular values by
// one-sided Jacobi rotations, the determinant by elimination, in long double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "lab/observability.h"
#include "tests/lesson/eigenvalues.h"

namespace morbi {
namespace {

using test::Real;
using Rows = std::vector<std::array<Real, 6>>;

Rows observability_rows(const lab::IntRow& c) {
  const test::Matrix a = test::pendulum_matrix();
  Rows o;
  std::array<Real, 6> row{};
  for (int j = 0; j < 6; ++j) row[j] = static_cast<Real>(c[j]);
  for (int k = 0; k < 6; ++k) {
    o.push_back(row);
    std::array<Real, 6> next{};
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) next[j] += row[i] * a[i][j];
    row = next;
  }
  return o;
}

// Singular values of a matrix given by rows, by one-sided Jacobi on its columns.
std::vector<Real> singular_values(Rows m) {
  const std::size_t rows = m.size();
  for (int sweep = 0; sweep < 60; ++sweep) {
    Real off = 0;
    for (int p = 0; p < 6; ++p)
      for (int q = p + 1; q < 6; ++q) {
        Real alpha = 0, beta = 0, gamma = 0;
        for (std::size_t i = 0; i < rows; ++i) {
          alpha += m[i][p] * m[i][p];
          beta += m[i][q] * m[i][q];
          gamma += m[i][p] * m[i][q];
        }
        if (gamma == 0) continue;
        off = std::max(off, std::abs(gamma) / std::sqrt(alpha * beta));
        const Real zeta = (beta - alpha) / (2 * gamma);
        const Real t = (zeta >= 0 ? 1 : -1) / (std::abs(zeta) + std::sqrt(1 + zeta * zeta));
        const Real cs = 1 / std::sqrt(1 + t * t), sn = cs * t;
        for (std::size_t i = 0; i < rows; ++i) {
          const Real x = m[i][p], y = m[i][q];
          m[i][p] = cs * x - sn * y;
          m[i][q] = sn * x + cs * y;
        }
      }
    if (off < 1e-15L) break;
  }
  std::vector<Real> s;
  for (int j = 0; j < 6; ++j) {
    Real n = 0;
    for (std::size_t i = 0; i < rows; ++i) n += m[i][j] * m[i][j];
    s.push_back(std::sqrt(n));
  }
  std::sort(s.rbegin(), s.rend());
  return s;
}

// The rows are scaled to length 1 first: O's rows grow like g^k, and a rank is a property of
// the rows' directions.
int numerical_rank(Rows m) {
  for (auto& row : m) {
    Real n = 0;
    for (Real v : row) n += v * v;
    if (n > 0)
      for (Real& v : row) v /= std::sqrt(n);
  }
  const std::vector<Real> s = singular_values(m);
  return static_cast<int>(std::count_if(s.begin(), s.end(), [&](Real v) { return v > s[0] * 1e-9L; }));
}

Real determinant(Rows m) {
  Real det = 1;
  for (int col = 0; col < 6; ++col) {
    int pick = col;
    for (int i = col + 1; i < 6; ++i)
      if (std::abs(m[i][col]) > std::abs(m[pick][col])) pick = i;
    if (pick != col) std::swap(m[pick], m[col]), det = -det;
    det *= m[col][col];
    if (m[col][col] == 0) return 0;
    for (int i = col + 1; i < 6; ++i) {
      const Real f = m[i][col] / m[col][col];
      for (int j = col; j < 6; ++j) m[i][j] -= f * m[col][j];
    }
  }
  return det;
}

TEST(LabObservability, EveryMenuOutputAgreesWithAFloatingPointRankAndDeterminant) {
  ASSERT_EQ(lab::output_choices().size(), 9u);
  for (const lab::OutputChoice& choice : lab::output_choices()) {
    SCOPED_TRACE(std::string("output ") + std::string(choice.symbol));
    const Rows o = observability_rows(choice.c);
    const lab::Observability exact = lab::observe(choice.c);
    EXPECT_EQ(exact.rank, numerical_rank(o));
    ASSERT_EQ(exact.hidden.size(), static_cast<std::size_t>(6 - exact.rank));

    // Each hidden direction is one O sends to zero, and together they span 6 - rank dimensions.
    Rows hidden;
    for (const lab::IntRow& v : exact.hidden) {
      std::array<Real, 6> d{};
      Real length = 0;
      for (int j = 0; j < 6; ++j) d[j] = static_cast<Real>(v[j]), length += d[j] * d[j];
      for (const auto& row : o) {
        Real product = 0, size = 0;
        for (int j = 0; j < 6; ++j) product += row[j] * d[j], size += row[j] * row[j];
        EXPECT_LE(std::abs(product), 1e-12L * std::sqrt(size * length));
      }
      hidden.push_back(d);
    }
    if (!hidden.empty()) {
      while (hidden.size() < 6) hidden.push_back({});
      EXPECT_EQ(numerical_rank(hidden), 6 - exact.rank);
    }

    if (exact.rank == 6) {
      const Real det = determinant(o);
      EXPECT_NEAR(lab::determinant_at_earth_gravity(exact) / det, 1, 1e-12);
    } else {
      EXPECT_EQ(exact.det_factor, 0);
      EXPECT_LT(std::abs(determinant(o)), 1e-6L * std::abs(determinant(observability_rows({1, 0, 0, 0, 0, 0}))));
    }
  }
}

// The lesson's page 5 prints det O = 14173478 for the cart position: 16 g^6.
TEST(LabObservability, TheCartPositionGivesTheLessonsDeterminant) {
  const lab::Observability o = lab::observe({1, 0, 0, 0, 0, 0});
  EXPECT_EQ(o.rank, 6);
  EXPECT_EQ(o.det_factor, 16);
  EXPECT_EQ(o.det_power, 6);
  EXPECT_NEAR(lab::determinant_at_earth_gravity(o), 14173478, 0.5);
}

// The angles alone move as if the cart were not there: its position and velocity stay hidden.
TEST(LabObservability, TheAnglesAloneCannotFindTheCart) {
  for (const lab::IntRow& c : {lab::IntRow{0, 0, 1, 0, 0, 0}, lab::IntRow{0, 0, 0, 0, 1, 0}}) {
    const lab::Observability o = lab::observe(c);
    EXPECT_EQ(o.rank, 4);
    const std::vector<lab::IntRow> expected = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    EXPECT_EQ(o.hidden, expected);
  }
}

TEST(LabObservability, AnOutputMixingPositionsAndVelocitiesIsRefused) {
  EXPECT_THROW(lab::observe({1, 1, 0, 0, 0, 0}), std::invalid_argument);
  EXPECT_THROW(lab::observe({0, 0, 0, 0, 0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace morbi
