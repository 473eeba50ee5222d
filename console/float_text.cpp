#include "console/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace morbi {

// strtof and printf are correctly rounded in the C libraries the game is built with (glibc,
// musl), and the program never changes the C locale, so the decimal point is always ".".

std::optional<float> float_from_decimal(std::string_view digits) {
  const std::string text(digits);
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || std::isinf(value)) return std::nullopt;
  return value;
}

namespace {

bool reads_back(const std::string& scientific, float value) {
  return std::strtof(scientific.c_str(), nullptr) == value;
}

// "d.ddd" digits and a power of ten from printf's "%.*e" form.
struct Decimal {
  std::string digits;  // significant digits, no point
  int exponent = 0;    // power of ten of the first digit
};

Decimal split_scientific(const std::string& scientific) {
  Decimal d;
  const std::size_t e = scientific.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (scientific[i] != '.') d.digits += scientific[i];
  d.exponent = std::atoi(scientific.c_str() + e + 1);
  return d;
}

std::string join_scientific(const Decimal& d) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += "." + d.digits.substr(1);
  return s + "e" + std::to_string(d.exponent);
}

// The next decimal of the same length above d (999 becomes 100 one power higher).
Decimal next_up(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits[0] = '1';
    ++d.exponent;
  } else {
    ++d.digits[i - 1];
  }
  return d;
}

// The shortest digits that read back as the positive value; of two that short, the nearer.
Decimal shortest_digits(float value) {
  for (int precision = 0; precision < 9; ++precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
    const Decimal nearest = split_scientific(text);
    if (reads_back(text, value)) return nearest;
    // Just above a power of two the float's neighbour below is nearer than the one above, so
    // a decimal a little further off above can still read back where the nearest below fails.
    const Decimal above = next_up(nearest);
    if (reads_back(join_scientific(above), value)) return above;
  }
  char text[48];
  std::snprintf(text, sizeof text, "%.8e", static_cast<double>(value));
  return split_scientific(text);  // nine digits always read back
}

}  // namespace

std::string float_to_fixed(float value) {
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::string out = value < 0 ? "-" : "";
  const float magnitude = std::fabs(value);
  if (std::trunc(magnitude) == magnitude) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
    return out + text;
  }
  Decimal d = shortest_digits(magnitude);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  if (d.exponent < 0) {
    out += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  } else {
    const auto whole = static_cast<std::size_t>(d.exponent + 1);
    if (d.digits.size() <= whole) {
      out += d.digits + std::string(whole - d.digits.size(), '0');
    } else {
      out += d.digits.substr(0, whole) + "." + d.digits.substr(whole);
    }
  }
  return out;
}

}  // namespace morbi
