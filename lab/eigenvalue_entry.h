// The error eigenvalues as the student types them: one speed s, which places -s, -s-0.1, ...,
// -s-0.5, or six values separated by commas, where "a+bi" stands for the pair a+bi and a-bi
// (typing a-bi as well still makes the one pair).
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "caption/lab_cues.h"
#include "lab/estimator_gains.h"

namespace morbi::lab {

/// The fastest error the comparison can show at its pace, 1/s.
inline constexpr double kFastestEigenvalue = 100;

/// The slowest error the screens can show: a real part nearer 0 than this prints as 0 at their
/// two decimals, 1/s.
inline constexpr double kSlowestEigenvalue = 0.01;

/// The six values, or why the line was refused (NotANumber, WrongCount with the count found,
/// NotDecaying for a speed of 0, TooSlow, TooFast) with the item refused: the reasons the caption
/// names them by. Values with a real part of 0 or more are read: the lab warns before it shows
/// an error that grows.
using EigenvalueEntry = std::variant<std::vector<Eigenvalue>, cues::LabRefused>;

EigenvalueEntry read_eigenvalues(std::string_view typed);

/// Whether some value has a real part of 0 or more, so the error does not die away.
bool error_grows(const std::vector<Eigenvalue>& values);

/// An eigenvalue as the screen writes it: "-5.1", "-2+3i", "-2-3i", with up to `decimals`.
std::string eigenvalue_text(Eigenvalue z, int decimals);

}  // namespace morbi::lab
