// The screen's forms of a number: the plain form of a printed number (" .6 ", "-1.2 ") and the
// right-aligned whole-number fields of a formatted print ("#####"). Pure functions, so their
// tables of cases are tested without a screen.
#pragma once

#include <string>
#include <string_view>

namespace morbi {

/// A blank or "-", the value rounded to 7 significant digits with no zero before the point and
/// no trailing zeros, then one blank: 0.59999996 → " .6 ", -1.2 → "-1.2 ", 0 → " 0 ".
/// Magnitudes from 10^7 up and below 0.01 take the exponent form (" 1E+07 ", " 1.5E-03 ").
std::string number_form(float value);

/// The format with each run of "#" replaced by the value rounded to a whole number (an exact
/// half away from zero), right-aligned in a field as wide as the run; a negative number carries
/// its "-" inside the field. A number too wide for its field is printed whole after a "%".
/// All other characters stand as they are.
std::string formatted_number(std::string_view format, float value);

}  // namespace morbi
