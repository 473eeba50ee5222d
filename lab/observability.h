// What one measured quantity tells of the pendulum: the output row c, the rank of the
// observability matrix O = (c, cA, ..., cA^5) worked out exactly, what stays hidden when the
// rank is below 6, and det O when it is 6.
//
// The matrix A of the linearized cart and double pendulum has entries 1 and integer multiples of
// g. Measuring the velocities in units of sqrt(g) turns it into sqrt(g) times the integer matrix
// B (A at g = 1), so every rank, hidden direction and determinant below comes from integers and
// holds for every g: det O is k g^6 for an output of positions and k g^9 for one of velocities.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "caption/lab_cues.h"

namespace morbi::lab {

using IntRow = std::array<std::int64_t, 6>;

/// One entry of the menu of measured quantities.
struct OutputChoice {
  char key = '1';
  cues::LabOutput output = cues::LabOutput::CartPosition;  // what the caption calls it
  IntRow c{};                                              // y = c x, over x1 ... x6
  std::string_view symbol;                                 // "x1", "x3+x5"
  std::string_view italian;  // what is measured, as the screen lists it; the caption names it by its key
};

/// The menu, keys '1' to '9': the cart position, the rod angles, the velocities, three sums.
std::span<const OutputChoice> output_choices();
/// The menu's entry of that key, or nullptr.
const OutputChoice* output_choice(char key);

/// A·x as the lesson's page writes it, at g = 1: every A is sqrt(g) B in the scaled velocities.
const std::array<IntRow, 6>& unit_gravity_matrix();

struct Observability {
  int rank = 0;
  /// The hidden directions, one integer vector each (6 - rank of them), over x1 ... x6; each
  /// holds positions only or velocities only, so it is a direction of the real state as it
  /// stands, whatever g is.
  std::vector<IntRow> hidden;
  /// det O = det_factor × g^det_power; det_factor is 0 when the rank is below 6.
  std::int64_t det_factor = 0;
  int det_power = 0;
};

/// The exact rank, hidden directions and determinant for the output row c (positions only or
/// velocities only, as every entry of the menu). Throws std::invalid_argument for another row.
Observability observe(const IntRow& c);

/// det O for g = 9.8, from the exact factor and power.
double determinant_at_earth_gravity(const Observability& o);

}  // namespace morbi::lab
