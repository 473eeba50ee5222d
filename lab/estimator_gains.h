// The estimator's gains for chosen error eigenvalues, by Ackermann's formula in fifty digits,
// and how many digits of them the screen must print for the printed numbers to place the
// eigenvalues where they were asked.
//
// The estimator runs dx^/dt = A x^ + l (c x^ - y), so its error e = x^ - x obeys
// de/dt = (A + l c) e, as the lesson writes it.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "lab/observability.h"

namespace morbi::lab {

using Vector = std::array<double, 6>;
using Matrix = std::array<Vector, 6>;
using Eigenvalue = std::complex<double>;

/// g as the game's model sets it, m/s^2.
inline constexpr double kGravity = 9.8;

/// A of the linearized cart and double pendulum for g = 9.8.
Matrix pendulum_matrix();

/// The gains for the output c whose exact rank is `rank`: the error's part that the output sees
/// gets the first `rank` of the wanted eigenvalues (complex ones in conjugate pairs), by
/// Ackermann's formula on that part; the hidden part keeps the pendulum's own motion. With rank 6
/// this is l = -p(A) O^-1 e6.
Vector ackermann_gains(const IntRow& c, int rank, const std::vector<Eigenvalue>& wanted);

/// The wanted eigenvalues that an output of this rank can place: the first `rank`, a conjugate
/// pair the count would split standing as its real part.
std::vector<Eigenvalue> placed_eigenvalues(const std::vector<Eigenvalue>& wanted, int rank);

/// The eigenvalues of A + l c, found from its characteristic polynomial in fifty digits; the
/// list comes in exact conjugate pairs.
std::vector<Eigenvalue> error_eigenvalues(const IntRow& c, const Vector& l);
/// The same for gains as printed, read as the decimals they are.
std::vector<Eigenvalue> error_eigenvalues(const IntRow& c, const std::array<std::string, 6>& printed);

/// The largest distance between a wanted eigenvalue and the found one it is paired with, over
/// the best pairing of the two lists (of equal length).
double worst_miss(const std::vector<Eigenvalue>& found, const std::vector<Eigenvalue>& wanted);

/// A number with at most `decimals` decimals and no zeros at the end of them ("-5.1", "-5").
std::string decimal_text(double value, int decimals);

/// A gain written with `digits` significant digits, without an exponent ("-87.7595", "0.0123").
std::string gain_text(double gain, int digits);

/// The gains as the screen prints them.
struct PrintedGains {
  int digits = 0;                       // significant digits of each gain
  std::array<std::string, 6> text;      // as printed
  Vector value{};                       // the printed numbers, read back
  std::vector<Eigenvalue> eigenvalues;  // what the printed numbers really place
  double miss = 0;                      // their worst distance from the wanted ones, 1/s
};

/// How close the printed gains must place each eigenvalue, 1/s.
inline constexpr double kPlacementTolerance = 0.004;

/// The fewest significant digits (up to 15) whose printed gains place every placed eigenvalue
/// within `tolerance` of the wanted one; the others (the hidden part's) are left out of the check.
PrintedGains printed_gains(const IntRow& c, int rank, const std::vector<Eigenvalue>& wanted, const Vector& gains,
                           double tolerance = kPlacementTolerance);

}  // namespace morbi::lab
