// The characteristic polynomial of the estimator's error matrix A + l c for the lab's tests,
// worked out here from the lesson's matrix A in long double.
#pragma once

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "lab/observability.h"
#include "tests/lesson/eigenvalues.h"

namespace morbi::test {

// det(sI - A - l c) = det(sI - A) - c adj(sI - A) l; adj(sI - A) = sum s^j N_j with N_5 = I
// and N_(j-1) = N_j A + a_j I. The gains only meet the rows c N_j, so fast estimators with
// gains of 1e5 keep their digits (the powers of A + l c would cancel them away).
inline std::array<Real, 7> error_polynomial(const lab::IntRow& c, const std::array<Real, 6>& l) {
  const test::Matrix a = test::pendulum_matrix();
  const std::array<Real, 7> base = test::characteristic_polynomial(a);  // base[k]: s^(6-k)
  std::array<Real, 7> p = base;
  std::array<Real, 6> w{};
  for (int i = 0; i < 6; ++i) w[i] = static_cast<Real>(c[i]);
  for (int j = 5; j >= 0; --j) {
    Real wl = 0;
    for (int i = 0; i < 6; ++i) wl += w[i] * l[i];
    p[6 - j] -= wl;
    std::array<Real, 6> next{};
    for (int q = 0; q < 6; ++q)
      for (int i = 0; i < 6; ++i) next[q] += w[i] * a[i][q];
    for (int i = 0; i < 6; ++i) next[i] += base[6 - j] * static_cast<Real>(c[i]);
    w = next;
  }
  return p;
}

/// The largest distance between a wanted value and the found one it is paired with, over the
/// best pairing (found may hold more).
inline Real worst_miss(const std::array<Complex, 6>& found, const std::vector<Complex>& wanted) {
  std::array<int, 6> order;
  std::iota(order.begin(), order.end(), 0);
  Real best = 1e30L;
  do {
    Real worst = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) worst = std::max(worst, std::abs(found[order[i]] - wanted[i]));
    best = std::min(best, worst);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

}  // namespace morbi::test
