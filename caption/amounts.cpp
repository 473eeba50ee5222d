#include "caption/amounts.h"

#include <cmath>

#include "console/float_text.h"
#include "console/number_form.h"

namespace morbi::cues {

// A running total a hair below 0 (stakes of +500, -0.1, -500, +0.1 leave -6.1e-06 in single
// precision) must not read as 0: it decides that the result is a loss.
std::string lire(const Words& words, float amount) {
  if (!std::isfinite(amount)) return "? " + std::string(words.lire);
  const double value = amount;
  std::string text;
  if (std::fabs(value) >= 1e12) {
    text = float_to_fixed(std::round(amount));  // no stake makes it: whole lire are enough
  } else {
    const long long cents = std::llround(value * 100);
    if (cents == 0 && amount != 0) return std::string(amount < 0 ? words.under_a_cent_below : words.under_a_cent);
    const long long whole = (cents < 0 ? -cents : cents) / 100;
    const long long fraction = (cents < 0 ? -cents : cents) % 100;
    text = (cents < 0 ? "-" : "") + std::to_string(whole);
    if (fraction != 0) {
      text += '.';
      text += static_cast<char>('0' + fraction / 10);
      if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
    }
  }
  return text + " " + std::string(text == "1" || text == "-1" ? words.lira : words.lire);
}

// The screen's field rounds to whole lire, an exact half away from zero.
std::string screen_lire(const Words& words, float amount) {
  std::string shown = formatted_number("#", amount);
  if (shown.front() == '%') shown.erase(0, 1);
  if (amount != 0 && (shown == "0" || shown == "-0")) return std::string(words.under_half_a_lira);
  std::string text = lire(words, amount);
  if (text.substr(0, text.find(' ')) != shown) {
    std::string beside(words.shown_as);
    const std::size_t at = beside.find("{shown}");
    if (at != std::string::npos) beside.replace(at, 7, shown);
    text += " " + beside;
  }
  return text;
}

}  // namespace morbi::cues
