/*
 * Works out exactly what an output row reveals of the state. The row is multiplied repeatedly by
 * the integer matrix to build O, which is then reduced with exact fractions. The pivots give the
 * rank and the determinant, and the columns left without one give the hidden directions. Rounding
 * never decides whether an entry is zero, and a product or sum that outgrows 64 bits throws.
 */
#include "lab/observability.h"

#include <cmath>
#include <iterator>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "caption/keyed.h"

namespace morbi::lab {
namespace {

using cues::LabOutput;

constexpr OutputChoice kChoices[] = {
    {'1', LabOutput::CartPosition, {1, 0, 0, 0, 0, 0}, "x1", "posizione del carrello"},
    {'2', LabOutput::Rod1Angle, {0, 0, 1, 0, 0, 0}, "x3", "angolo della prima asta"},
    {'3', LabOutput::Rod2Angle, {0, 0, 0, 0, 1, 0}, "x5", "angolo della seconda asta"},
    {'4', LabOutput::CartVelocity, {0, 1, 0, 0, 0, 0}, "x2", "velocita' del carrello"},
    {'5', LabOutput::Rod1AngularVelocity, {0, 0, 0, 1, 0, 0}, "x4", "velocita' della prima asta"},
    {'6', LabOutput::Rod2AngularVelocity, {0, 0, 0, 0, 0, 1}, "x6", "velocita' della seconda asta"},
    {'7', LabOutput::AnglesAdded, {0, 0, 1, 0, 1, 0}, "x3+x5", "somma dei due angoli"},
    {'8', LabOutput::S1Position, {1, 0, 1, 0, 0, 0}, "x1+x3", "posizione orizzontale di S1"},
    {'9', LabOutput::S1Velocity, {0, 1, 0, 1, 0, 0}, "x2+x4", "velocita' orizzontale di S1"},
};
// The menu lists its entries by key, each with the caption's name of the same place.
static_assert(
    [] {
      // Order matters as well as completeness: entry i must have key '1' + i and the enum value i.
      for (std::size_t i = 0; i < std::size(kChoices); ++i)
        if (kChoices[i].key != static_cast<char>('1' + i) || kChoices[i].output != static_cast<LabOutput>(i))
          return false;
      return std::size(kChoices) == cues::kCount<LabOutput>;
    }(),
    "the menu of outputs misses an entry or has one out of order");

// Rows 2, 4, 6 of A at g = 1 (the accelerations); rows 1, 3, 5 pass the velocities on.
constexpr std::array<IntRow, 6> kUnitGravity = {{
    {0, 1, 0, 0, 0, 0},
    {0, 0, 2, 0, 0, 0},
    {0, 0, 0, 1, 0, 0},
    {0, 0, -4, 0, 1, 0},
    {0, 0, 0, 0, 0, 1},
    {0, 0, 2, 0, -2, 0},
}};

// Throws instead of wrapping, because a wrapped entry could change the rank unnoticed.
std::int64_t checked_mul(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) throw std::overflow_error("observability: a product too large");
  return r;
}
std::int64_t checked_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) throw std::overflow_error("observability: a sum too large");
  return r;
}

// An exact fraction in lowest terms with a positive denominator.
struct Fraction {
  std::int64_t num = 0;
  std::int64_t den = 1;
  Fraction() = default;
  // 3/-6 becomes -3/6, then -1/2. Zero reduces to 0/1, since gcd(0, d) is d. The denominator must
  // not be 0; observe divides only by pivots, which are never zero.
  Fraction(std::int64_t n, std::int64_t d = 1) : num(n), den(d) {
    if (den < 0) num = -num, den = -den;
    const std::int64_t k = std::gcd(num, den);
    if (k > 1) num /= k, den /= k;
  }
  bool zero() const { return num == 0; }
};
Fraction operator*(Fraction a, Fraction b) { return {checked_mul(a.num, b.num), checked_mul(a.den, b.den)}; }
Fraction operator/(Fraction a, Fraction b) { return {checked_mul(a.num, b.den), checked_mul(a.den, b.num)}; }
Fraction operator-(Fraction a, Fraction b) {
  return {checked_add(checked_mul(a.num, b.den), -checked_mul(b.num, a.den)), checked_mul(a.den, b.den)};
}

using Matrix = std::array<std::array<Fraction, 6>, 6>;

bool positions_only(const IntRow& c) { return c[1] == 0 && c[3] == 0 && c[5] == 0; }
bool velocities_only(const IntRow& c) { return c[0] == 0 && c[2] == 0 && c[4] == 0; }

}  // namespace

std::span<const OutputChoice> output_choices() { return kChoices; }

// The pointer leads into the static table, so it stays valid for the whole run and a session may
// keep it.
const OutputChoice* output_choice(char key) {
  for (const OutputChoice& choice : kChoices)
    if (choice.key == key) return &choice;
  return nullptr;
}

const std::array<IntRow, 6>& unit_gravity_matrix() { return kUnitGravity; }

Observability observe(const IntRow& c) {
  // The two tests agree in just the cases to refuse: both are false for a mixed row and both true
  // for an all-zero one.
  const bool positions = positions_only(c);
  if (positions == velocities_only(c))
    throw std::invalid_argument("observe: c must hold positions only or velocities only");

  // O at g = 1: c, cB, cB^2, ..., cB^5.
  Matrix o{};
  IntRow row = c;
  for (int k = 0; k < 6; ++k) {
    for (int j = 0; j < 6; ++j) o[k][j] = Fraction(row[j]);
    // For c = x1 the rows become (1,0,0,0,0,0), (0,1,0,0,0,0), (0,0,2,0,0,0), (0,0,0,2,0,0),
    // (0,0,-8,0,2,0) and (0,0,0,-8,0,2), whose determinant is 16.
    IntRow next{};
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 6; ++i) next[j] = checked_add(next[j], checked_mul(row[i], kUnitGravity[i][j]));
    row = next;
  }

  // Reduced row echelon form, keeping the product of the pivots for the determinant.
  Observability result;
  Fraction det(1);
  std::array<int, 6> pivot_column{};
  int rank = 0;
  for (int col = 0; col < 6 && rank < 6; ++col) {
    int pick = rank;
    while (pick < 6 && o[pick][col].zero()) ++pick;
    // No pivot here: the rank stays as it is and the column later yields a hidden direction.
    if (pick == 6) continue;
    if (pick != rank) {
      std::swap(o[pick], o[rank]);
      // Swapping two rows flips the sign of the determinant.
      det = det * Fraction(-1);
    }
    // Copied first, because the loop below overwrites this entry with 1.
    const Fraction pivot = o[rank][col];
    det = det * pivot;
    for (int j = 0; j < 6; ++j) o[rank][j] = o[rank][j] / pivot;
    // Clears the column above the pivot as well as below it, so that each pivot row can later be
    // solved on its own.
    for (int i = 0; i < 6; ++i) {
      if (i == rank || o[i][col].zero()) continue;
      const Fraction factor = o[i][col];
      for (int j = 0; j < 6; ++j) o[i][j] = o[i][j] - factor * o[rank][j];
    }
    pivot_column[rank++] = col;
  }
  result.rank = rank;

  // One hidden direction for each column without a pivot, in whole numbers.
  for (int free = 0; free < 6; ++free) {
    bool is_pivot = false;
    for (int r = 0; r < rank; ++r) is_pivot = is_pivot || pivot_column[r] == free;
    if (is_pivot) continue;
    std::array<Fraction, 6> v{};
    v[free] = Fraction(1);
    // Row r reads x[pivot] + o[r][free] * x[free] = 0; with the free entry at 1 and other free
    // entries at 0, the pivot entry is the negated coefficient.
    for (int r = 0; r < rank; ++r) v[pivot_column[r]] = Fraction(0) - o[r][free];
    std::int64_t common = 1;
    // Least common multiple of the denominators, dividing before multiplying to keep the numbers
    // small.
    for (const Fraction& f : v) common = checked_mul(common / std::gcd(common, f.den), f.den);
    IntRow whole{};
    std::int64_t divisor = 0;
    for (int j = 0; j < 6; ++j) {
      whole[j] = checked_mul(v[j].num, common / v[j].den);
      divisor = std::gcd(divisor, whole[j]);
    }
    // The first entry that is not zero is positive, so a direction reads the same every time.
    int first = 0;
    while (whole[first] == 0) ++first;
    // The free entry guarantees a nonzero element, so the search above ends and the divisor is not
    // 0. For example, (-1/2, 0, 1, 0, 0, 0) scales to (-1, 0, 2, 0, 0, 0) and ends as (1, 0, -2,
    // 0, 0, 0).
    if (whole[first] < 0) divisor = -divisor;
    for (std::int64_t& w : whole) w /= divisor;
    result.hidden.push_back(whole);
  }

  // Below rank 6 the product covers only the pivots found and is no determinant, so the factor
  // stays 0.
  if (rank == 6) {
    // det O = g^(15/2) det O_B(c sqrt-scaled) g^(-3/2): g^6 for positions, g^9 for velocities.
    if (det.den != 1) throw std::logic_error("observe: an integer matrix with a fractional determinant");
    result.det_factor = det.num;
    result.det_power = positions ? 6 : 9;
  }
  return result;
}

// For x1 this is 16 * 9.8^6, about 14173478. Below rank 6 the zero factor gives 0.
double determinant_at_earth_gravity(const Observability& o) {
  return static_cast<double>(o.det_factor) * std::pow(9.8, o.det_power);
}

}  // namespace morbi::lab
