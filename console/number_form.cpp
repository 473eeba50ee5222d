#include "console/number_form.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace morbi {
namespace {

// Fixed-point form is used for decimal exponents in this range (the power of ten of the first
// significant digit); outside it the exponent form keeps the 7 digits readable.
constexpr int kLowestFixedExponent = -2;
constexpr int kHighestFixedExponent = 6;

std::string exponent_suffix(int exponent) {
  char text[16];
  std::snprintf(text, sizeof text, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return text;
}

}  // namespace

std::string number_form(float value) {
  if (std::isnan(value)) return " NaN ";
  if (std::isinf(value)) return value < 0 ? "-Inf " : " Inf ";
  if (value == 0) return " 0 ";

  // "%.6e" rounds the float's exact value to 7 significant digits: d.dddddde±XX.
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", std::fabs(static_cast<double>(value)));
  std::string digits;
  digits += scientific[0];
  digits.append(scientific + 2, 6);
  const int exponent = std::atoi(scientific + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out(1, value < 0 ? '-' : ' ');
  if (exponent < kLowestFixedExponent || exponent > kHighestFixedExponent) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent_suffix(exponent);
  } else if (exponent < 0) {
    out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  out += ' ';
  return out;
}

std::string formatted_number(std::string_view format, float value) {
  // std::round takes an exact half away from zero; the double holds every float exactly.
  const double rounded = std::round(static_cast<double>(value));
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", rounded == 0 ? 0.0 : rounded);
  const std::string number = text;

  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != '#') {
      out += format[i++];
      continue;
    }
    std::size_t width = 0;
    while (i < format.size() && format[i] == '#') ++width, ++i;
    if (number.size() > width) {
      out += "%" + number;
    } else {
      out += std::string(width - number.size(), ' ') + number;
    }
  }
  return out;
}

}  // namespace morbi
