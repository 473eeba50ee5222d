#include "lab/estimator_gains.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <locale>
#include <numeric>
#include <sstream>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_complex.hpp>

namespace morbi::lab {
namespace {

// Fifty decimal digits: gains of 1e10 meet powers of s of 1e12, and what is left of the
// polynomial after they cancel must still be right to the thousandths the screen prints.
using Precise = boost::multiprecision::cpp_bin_float_50;
using PreciseComplex = boost::multiprecision::cpp_complex_50;
template <typename T>
using Row = std::array<T, 6>;

template <typename T>
Row<T> row_times(const Row<T>& row, const std::array<Row<T>, 6>& m) {
  Row<T> out{};
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 6; ++i) out[j] += row[i] * m[i][j];
  return out;
}

template <typename T>
T dot(const Row<T>& a, const Row<T>& b) {
  T s = 0;
  for (int i = 0; i < 6; ++i) s += a[i] * b[i];
  return s;
}

template <typename T>
Row<T> as_row(const IntRow& c) {
  Row<T> v{};
  for (int i = 0; i < 6; ++i) v[i] = static_cast<double>(c[i]);
  return v;
}

// A with g = 9.8 read as the decimal it is written as, not as its nearest double.
std::array<Row<Precise>, 6> precise_pendulum_matrix() {
  const Precise g("9.8");
  std::array<Row<Precise>, 6> a{};
  const auto& b = unit_gravity_matrix();
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) a[i][j] = Precise(static_cast<double>(b[i][j])) * (i % 2 == 1 ? g : Precise(1));
  return a;
}

PreciseComplex precise(Eigenvalue z) { return PreciseComplex(Precise(z.real()), Precise(z.imag())); }

// The monic polynomial with these roots, lowest power first; real when the roots come in
// conjugate pairs.
std::vector<Precise> polynomial_with_roots(const std::vector<Eigenvalue>& roots) {
  std::vector<PreciseComplex> p{PreciseComplex(1)};
  for (const Eigenvalue& z : roots) {
    std::vector<PreciseComplex> next(p.size() + 1, PreciseComplex(0));
    for (std::size_t k = 0; k < p.size(); ++k) {
      next[k + 1] += p[k];
      next[k] -= precise(z) * p[k];
    }
    p = next;
  }
  std::vector<Precise> out;
  for (const PreciseComplex& a : p) out.push_back(a.real());
  return out;
}

// The characteristic polynomial det(sI - M), lowest power first, by the trace recursion:
// with M_1 = M, c_{n-k} = -tr(M_k)/k and M_{k+1} = M (M_k + c_{n-k} I).
std::vector<Precise> characteristic_polynomial(const std::array<Row<Precise>, 6>& m) {
  std::vector<Precise> c(7, Precise(0));
  c[6] = 1;
  auto mk = m;
  for (int k = 1; k <= 6; ++k) {
    Precise trace = 0;
    for (int i = 0; i < 6; ++i) trace += mk[i][i];
    c[6 - k] = -trace / k;
    if (k == 6) break;
    auto shifted = mk;
    for (int i = 0; i < 6; ++i) shifted[i][i] += c[6 - k];
    std::array<Row<Precise>, 6> next{};
    for (int i = 0; i < 6; ++i)
      for (int q = 0; q < 6; ++q)
        for (int j = 0; j < 6; ++j) next[i][j] += m[i][q] * shifted[q][j];
    mk = next;
  }
  return c;
}

// The roots of a monic real polynomial (lowest power first) by the Aberth-Ehrlich iteration,
// then paired: a root whose imaginary part is below the iteration's noise is real, and every
// other one stands with its exact conjugate, so the list comes in pairs as the real polynomial's
// roots do.
std::vector<Eigenvalue> polynomial_roots(const std::vector<Precise>& p) {
  const int n = static_cast<int>(p.size()) - 1;
  Precise bound = 0;
  for (int k = 0; k < n; ++k) bound = std::max(bound, Precise(abs(p[k])));
  const Precise radius = std::min(Precise(1) + bound, Precise(50));
  std::vector<PreciseComplex> z(n);
  for (int i = 0; i < n; ++i) {
    const double angle = 0.4 + 2 * M_PI * i / n;
    z[i] = PreciseComplex(radius * std::cos(angle), radius * std::sin(angle));
  }
  const Precise done("1e-40");
  for (int iteration = 0; iteration < 800; ++iteration) {
    Precise largest_step = 0;
    for (int i = 0; i < n; ++i) {
      PreciseComplex value(1), slope(0);
      for (int k = n - 1; k >= 0; --k) {
        slope = slope * z[i] + value;
        value = value * z[i] + PreciseComplex(p[k]);
      }
      if (value == PreciseComplex(0)) continue;
      const PreciseComplex newton = value / slope;
      PreciseComplex repulsion(0);
      for (int j = 0; j < n; ++j)
        if (j != i) repulsion += PreciseComplex(1) / (z[i] - z[j]);
      const PreciseComplex step = newton / (PreciseComplex(1) - newton * repulsion);
      z[i] -= step;
      largest_step = std::max(largest_step, Precise(abs(step)));
    }
    if (largest_step < done * (Precise(1) + radius)) break;
  }
  // Pairing: the iteration leaves a conjugate pair's halves differing in the last few of 50
  // digits, and a real root with an imaginary part of that size.
  const Precise noise("1e-30");
  std::vector<Eigenvalue> out(n);
  std::vector<bool> taken(n, false);
  for (int i = 0; i < n; ++i) {
    if (taken[i]) continue;
    taken[i] = true;
    const Precise scale = Precise(1) + Precise(abs(z[i]));
    if (abs(z[i].imag()) <= noise * scale) {
      out[i] = Eigenvalue(static_cast<double>(z[i].real()), 0);
      continue;
    }
    int twin = -1;
    Precise nearest = 0;
    for (int j = 0; j < n; ++j) {
      if (taken[j]) continue;
      const Precise d = abs(z[j] - conj(z[i]));
      if (twin < 0 || d < nearest) twin = j, nearest = d;
    }
    const Precise re = twin < 0 ? z[i].real() : (z[i].real() + z[twin].real()) / 2;
    const Precise im = twin < 0 ? z[i].imag() : (z[i].imag() - z[twin].imag()) / 2;
    out[i] = Eigenvalue(static_cast<double>(re), static_cast<double>(im));
    if (twin >= 0) {
      taken[twin] = true;
      out[twin] = std::conj(out[i]);
    }
  }
  return out;
}

std::vector<Eigenvalue> precise_error_eigenvalues(const IntRow& c, const Row<Precise>& l) {
  // det(sI - A - l c) = a(s) - c adj(sI - A) l, with adj(sI - A) = sum of s^j N_j, N_5 = I and
  // N_(j-1) = N_j A + a_j I. Only the rows c N_j meet the gains, so large gains never multiply
  // each other.
  const auto a = precise_pendulum_matrix();
  const std::vector<Precise> base = characteristic_polynomial(a);
  std::vector<Precise> p = base;
  const Row<Precise> cr = as_row<Precise>(c);
  Row<Precise> w = cr;  // c N_5
  for (int j = 5; j >= 0; --j) {
    p[j] -= dot(w, l);
    if (j == 0) break;
    w = row_times(w, a);
    for (int i = 0; i < 6; ++i) w[i] += base[j] * cr[i];
  }
  return polynomial_roots(p);
}

}  // namespace

std::vector<Eigenvalue> placed_eigenvalues(const std::vector<Eigenvalue>& wanted, int rank) {
  const std::size_t count = static_cast<std::size_t>(std::clamp(rank, 0, 6));
  std::vector<Eigenvalue> out(wanted.begin(), wanted.begin() + std::min(count, wanted.size()));
  if (!out.empty() && out.back().imag() != 0) {
    int same = 0;
    for (const Eigenvalue& z : out) same += z == out.back() || z == std::conj(out.back());
    if (same % 2 == 1) out.back() = out.back().real();
  }
  return out;
}

Matrix pendulum_matrix() {
  Matrix a{};
  const auto& b = unit_gravity_matrix();
  // Position rows pass velocities on (entry 1); velocity rows hold multiples of g.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) a[i][j] = static_cast<double>(b[i][j]) * (i % 2 == 1 ? kGravity : 1.0);
  return a;
}

Vector ackermann_gains(const IntRow& c, int rank, const std::vector<Eigenvalue>& wanted) {
  // Worked in fifty digits, so that the fifteen a screen may print are all right.
  using T = Precise;
  const auto a = precise_pendulum_matrix();
  const std::vector<Eigenvalue> placed = placed_eigenvalues(wanted, rank);
  const int r = static_cast<int>(placed.size());

  // The rows c A^k, k < r, written as R Q with Q's rows orthonormal (modified Gram-Schmidt) and
  // R lower triangular; the row c A^r gives the observed part's own polynomial.
  std::vector<Row<T>> rows;
  Row<T> row = as_row<T>(c);
  for (int k = 0; k <= r; ++k) {
    rows.push_back(row);
    row = row_times(row, a);
  }
  std::vector<Row<T>> q(r);
  std::vector<std::vector<T>> rr(r, std::vector<T>(r, T(0)));
  for (int k = 0; k < r; ++k) {
    Row<T> v = rows[k];
    for (int j = 0; j < k; ++j) {
      rr[k][j] = dot(v, q[j]);
      for (int i = 0; i < 6; ++i) v[i] -= rr[k][j] * q[j][i];
    }
    rr[k][k] = sqrt(dot(v, v));
    for (int i = 0; i < 6; ++i) q[k][i] = v[i] / rr[k][k];
  }
  // c A^r = sum of beta_k c A^k: R^T beta = (c A^r · q_j).
  std::vector<T> t(r), beta(r);
  for (int j = 0; j < r; ++j) t[j] = dot(rows[r], q[j]);
  for (int k = r - 1; k >= 0; --k) {
    T s = t[k];
    for (int j = k + 1; j < r; ++j) s -= rr[j][k] * beta[j];
    beta[k] = s / rr[k][k];
  }

  // In z = (c x, c A x, ..., c A^(r-1) x) the observed part is a companion matrix whose own
  // observability matrix is I, so Ackermann's gain there is p(A_z) e_r, by Horner on e_r.
  const std::vector<T> p = polynomial_with_roots(placed);
  const auto companion_times = [&](const std::vector<T>& v) {
    std::vector<T> out(r, T(0));
    for (int i = 0; i + 1 < r; ++i) out[i] = v[i + 1];
    for (int k = 0; k < r; ++k) out[r - 1] += beta[k] * v[k];
    return out;
  };
  std::vector<T> gain_z(r, T(0));
  if (r > 0) gain_z[r - 1] = p[r];
  for (int k = r - 1; k >= 0; --k) {
    gain_z = companion_times(gain_z);
    gain_z[r - 1] += p[k];
  }

  // Back to x: the rows c A^k times l must give -p(A_z) e_r; of all such l the shortest,
  // l = Q^T R^-1 (-p(A_z) e_r), which for rank 6 is the one l = -p(A) O^-1 e6.
  std::vector<T> w(r);
  for (int k = 0; k < r; ++k) {
    T s = -gain_z[k];
    for (int j = 0; j < k; ++j) s -= rr[k][j] * w[j];
    w[k] = s / rr[k][k];
  }
  Vector l{};
  for (int i = 0; i < 6; ++i) {
    T li = 0;
    for (int k = 0; k < r; ++k) li += q[k][i] * w[k];
    l[i] = static_cast<double>(li);
  }
  return l;
}

std::vector<Eigenvalue> error_eigenvalues(const IntRow& c, const Vector& l) {
  Row<Precise> exact{};
  for (int i = 0; i < 6; ++i) exact[i] = l[i];
  return precise_error_eigenvalues(c, exact);
}

std::vector<Eigenvalue> error_eigenvalues(const IntRow& c, const std::array<std::string, 6>& printed) {
  // The decimals as printed, not their nearest doubles: the roots are those of the numbers the
  // student reads.
  Row<Precise> exact{};
  for (int i = 0; i < 6; ++i) exact[i] = Precise(printed[i]);
  return precise_error_eigenvalues(c, exact);
}

double worst_miss(const std::vector<Eigenvalue>& found, const std::vector<Eigenvalue>& wanted) {
  // Every wanted value gets a found one of its own; the found ones left over are not judged.
  std::vector<int> order(found.size());
  std::iota(order.begin(), order.end(), 0);
  double best = INFINITY;
  do {
    double worst = 0;
    for (std::size_t i = 0; i < wanted.size() && i < order.size(); ++i)
      worst = std::max(worst, std::abs(found[order[i]] - wanted[i]));
    best = std::min(best, worst);
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

std::string decimal_text(double value, int decimals) {
  if (!std::isfinite(value)) return "?";
  std::ostringstream text;
  text.imbue(std::locale::classic());  // a point for the decimals, whatever the user's locale
  text << std::fixed << std::setprecision(decimals) << value;
  std::string out = text.str();
  // Zeros at the end of the decimals say nothing: "-30.3000" is printed "-30.3".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  if (out == "-0") out = "0";
  return out;
}

std::string gain_text(double gain, int digits) {
  if (gain == 0 || !std::isfinite(gain)) return "0";
  const int magnitude = static_cast<int>(std::floor(std::log10(std::abs(gain))));
  return decimal_text(gain, std::max(0, digits - 1 - magnitude));
}

PrintedGains printed_gains(const IntRow& c, int rank, const std::vector<Eigenvalue>& wanted, const Vector& gains,
                           double tolerance) {
  const std::vector<Eigenvalue> placed = placed_eigenvalues(wanted, rank);
  PrintedGains out;
  for (int digits = 1; digits <= 15; ++digits) {
    out.digits = digits;
    for (int i = 0; i < 6; ++i) {
      out.text[i] = gain_text(gains[i], digits);
      out.value[i] = std::strtod(out.text[i].c_str(), nullptr);
    }
    out.eigenvalues = error_eigenvalues(c, out.text);
    out.miss = worst_miss(out.eigenvalues, placed);
    if (out.miss <= tolerance) break;
  }
  // Slowest first, as the student reads them against the ones asked for; compared as printed
  // (thousandths), so a pair whose real parts differ in the last bits keeps +i before -i on
  // every machine.
  const auto shown = [](double v) { return std::round(v * 1000); };
  std::sort(out.eigenvalues.begin(), out.eigenvalues.end(), [&](const Eigenvalue& a, const Eigenvalue& b) {
    return shown(a.real()) != shown(b.real()) ? shown(a.real()) > shown(b.real()) : shown(a.imag()) > shown(b.imag());
  });
  return out;
}

}  // namespace morbi::lab
