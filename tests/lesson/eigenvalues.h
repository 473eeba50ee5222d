// Eigenvalues of a 6 x 6 matrix for the lesson's tests, worked out here and not by the tool that
// made the numbers: the characteristic polynomial by Faddeev-LeVerrier, its roots by the
// Durand-Kerner iteration, in long double.
#pragma once

#include <array>
#include <complex>

namespace morbi::test {

using Real = long double;
using Complex = std::complex<Real>;
using Matrix = std::array<std::array<Real, 6>, 6>;

// Coefficients of det(sI - M) = s^6 + c[1] s^5 + ... + c[6], by Faddeev-LeVerrier.
inline std::array<Real, 7> characteristic_polynomial(const Matrix& m) {
  std::array<Real, 7> c{};
  c[0] = 1;
  Matrix n{};  // N_0 = I
  for (int i = 0; i < 6; ++i) n[i][i] = 1;
  for (int k = 1; k <= 6; ++k) {
    Matrix mn{};
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        for (int q = 0; q < 6; ++q) mn[i][j] += m[i][q] * n[q][j];
    Real trace = 0;
    for (int i = 0; i < 6; ++i) trace += mn[i][i];
    c[k] = -trace / k;
    n = mn;
    for (int i = 0; i < 6; ++i) n[i][i] += c[k];
  }
  return c;
}

// The six roots by the Durand-Kerner iteration.
inline std::array<Complex, 6> roots(const std::array<Real, 7>& c) {
  std::array<Complex, 6> z;
  for (int i = 0; i < 6; ++i) z[i] = std::pow(Complex(0.4L, 0.9L), i) * Real(6);
  const auto p = [&](Complex s) {
    Complex v = 1;
    for (int k = 1; k <= 6; ++k) v = v * s + c[k];
    return v;
  };
  for (int iteration = 0; iteration < 5000; ++iteration)
    for (int i = 0; i < 6; ++i) {
      Complex d = 1;
      for (int j = 0; j < 6; ++j)
        if (j != i) d *= z[i] - z[j];
      z[i] -= p(z[i]) / d;
    }
  return z;
}

/// The page's matrix A of the linearized cart and double pendulum, g = 9.8.
inline Matrix pendulum_matrix() {
  constexpr Real g = 9.8L;
  Matrix m{};
  m[0][1] = 1;
  m[1][2] = 2 * g;
  m[2][3] = 1;
  m[3][2] = -4 * g;
  m[3][4] = g;
  m[4][5] = 1;
  m[5][2] = 2 * g;
  m[5][4] = -2 * g;
  return m;
}

}  // namespace morbi::test
