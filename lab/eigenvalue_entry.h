// The error eigenvalues as the student types them: one speed s, which places -s, -s-0.1, ...,
// -s-0.5, or six values separated by commas, where "a+bi" stands for the pair a+bi and a-bi.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lab/estimator_gains.h"

namespace morbi::lab {

/// The fastest error the comparison can show at its pace, 1/s.
inline constexpr double kFastestEigenvalue = 100;

enum class EntryFault : std::uint8_t {
  NotANumber,   // an item that is no number ("abc", "", "5x")
  WrongCount,   // not six values (a pair counts two)
  NotDecaying,  // a real part of 0 or more: that error would never die away
  TooFast,      // beyond -100 or an imaginary part beyond 100
};

struct EntryRefusal {
  EntryFault fault = EntryFault::NotANumber;
  std::string item;  // the item refused (WrongCount: the count found)
};

using EigenvalueEntry = std::variant<std::vector<Eigenvalue>, EntryRefusal>;

EigenvalueEntry read_eigenvalues(std::string_view typed);

/// An eigenvalue as the screen writes it: "-5.1", "-2+3i", "-2-3i", with up to `decimals`.
std::string eigenvalue_text(Eigenvalue z, int decimals);

}  // namespace morbi::lab
