/*
 * Reads the eigenvalues a student types and gives back six of them, or a refusal holding the
 * reason and the text or count at fault. Text without a comma is one speed, spread into six real
 * values; with a comma it is a list, where a complex item brings its conjugate along. Growing
 * values are accepted here, and error_grows tells them apart afterwards.
 */
#include "lab/eigenvalue_entry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace morbi::lab {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A plain decimal number: an optional sign (blanks may follow it, as in "- 2"), digits with at
// most one point, nothing else.
std::optional<double> plain_number(std::string_view s) {
  s = trimmed(s);
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s = trimmed(s.substr(1));
  std::size_t i = 0;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') digits = true;
    else if (s[i] == '.' && !point) point = true;
    else return std::nullopt;
  }
  // A lone sign or point has no digit and is refused. The limit of 20 characters counts neither
  // the sign nor the blanks around the number.
  if (!digits || s.size() > 20) return std::nullopt;
  const double size = std::strtod(std::string(s).c_str(), nullptr);
  return negative ? -size : size;
}

// "a", "a+bi", "a-bi", "a+i", "bi".
std::optional<Eigenvalue> eigenvalue(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return std::nullopt;
  if (s.back() != 'i') {
    const auto re = plain_number(s);
    if (!re) return std::nullopt;
    return Eigenvalue(*re, 0);
  }
  s.remove_suffix(1);
  // The sign that starts the imaginary part is the last one not at the start.
  std::size_t split = std::string_view::npos;
  // Stops before index 0, whose sign belongs to the first number: "-1-2" splits into "-1" and
  // "-2", while "-2" stays whole and the real part becomes 0.
  for (std::size_t i = s.size(); i-- > 1;)
    if (s[i] == '+' || s[i] == '-') {
      split = i;
      break;
    }
  std::string_view real_part = split == std::string_view::npos ? "0" : s.substr(0, split);
  std::string_view imag_part = split == std::string_view::npos ? s : s.substr(split);
  const std::string_view bare = trimmed(imag_part);
  const auto re = plain_number(real_part);
  // A missing number before the i means one: "i" and "+i" give 1, "-i" gives -1.
  const auto im = bare == "+" || bare == "-" || bare.empty() ? std::optional<double>(bare == "-" ? -1 : 1)
                                                             : plain_number(imag_part);
  if (!re || !im) return std::nullopt;
  return Eigenvalue(*re, *im);
}

}  // namespace

EigenvalueEntry read_eigenvalues(std::string_view typed) {
  typed = trimmed(typed);
  if (typed.find(',') == std::string_view::npos) {
    // One speed: its size, whichever its sign.
    const auto s = plain_number(typed);
    if (!s) return cues::LabRefused{.why = cues::LabRefusal::NotANumber, .typed = std::string(typed)};
    const double speed = std::abs(*s);
    if (speed == 0) return cues::LabRefused{.why = cues::LabRefusal::NotDecaying, .typed = std::string(typed)};
    if (speed < kSlowestEigenvalue)
      return cues::LabRefused{.why = cues::LabRefusal::TooSlow, .typed = std::string(typed)};
    // The sixth value lies 0.5 beyond the speed, so that one must fit too: 2 gives -2, -2.1 and so
    // on to -2.5.
    if (speed + 0.5 > kFastestEigenvalue)
      return cues::LabRefused{.why = cues::LabRefusal::TooFast, .typed = std::string(typed)};
    std::vector<Eigenvalue> out;
    for (int k = 0; k < 6; ++k) out.emplace_back(-speed - 0.1 * k, 0);
    return out;
  }
  std::vector<Eigenvalue> out;
  // The second halves of the pairs typed so far, each waiting for the student to type it too:
  // "-1+2i,-1-2i" is the one pair, as "-1+2i" alone is.
  std::vector<Eigenvalue> implied;
  std::size_t start = 0;
  // With <= a comma at the end still leads to one more, empty item, which is refused as not a
  // number.
  while (start <= typed.size()) {
    const std::size_t comma = std::min(typed.find(',', start), typed.size());
    const std::string_view item = typed.substr(start, comma - start);
    const auto z = eigenvalue(item);
    if (!z) return cues::LabRefused{.why = cues::LabRefusal::NotANumber, .typed = std::string(trimmed(item))};
    // A real part of exactly 0 passes, as does a positive one of allowed size; only the distance
    // from zero is judged.
    if (z->real() != 0 && std::abs(z->real()) < kSlowestEigenvalue)
      return cues::LabRefused{.why = cues::LabRefusal::TooSlow, .typed = std::string(trimmed(item))};
    if (std::abs(z->real()) > kFastestEigenvalue || std::abs(z->imag()) > kFastestEigenvalue)
      return cues::LabRefused{.why = cues::LabRefusal::TooFast, .typed = std::string(trimmed(item))};
    start = comma + 1;
    // Each implied conjugate absorbs one typed item, then is gone: a third item in
    // "-1+2i,-1-2i,-1+2i" starts a new pair.
    if (const auto twin = std::find(implied.begin(), implied.end(), *z); twin != implied.end()) {
      implied.erase(twin);
      continue;
    }
    out.push_back(*z);
    if (z->imag() != 0) {
      out.push_back(std::conj(*z));
      implied.push_back(std::conj(*z));
    }
    // Six values don't end the loop, since the typed conjugate of the last pair may still follow.
    // Beyond six, the remaining items are not read.
    if (out.size() > 6) break;
  }
  // A pair added to five or six values makes 7 or 8; both are reported as 7, meaning too many.
  if (out.size() != 6)
    return cues::LabRefused{.why = cues::LabRefusal::WrongCount,
                            .typed = std::to_string(out.size() > 6 ? 7 : out.size())};
  return out;
}

// A real part of 0 counts as growing, because such an error never dies out.
bool error_grows(const std::vector<Eigenvalue>& values) {
  return std::any_of(values.begin(), values.end(), [](const Eigenvalue& z) { return z.real() >= 0; });
}

std::string eigenvalue_text(Eigenvalue z, int decimals) {
  std::string out = decimal_text(z.real(), decimals);
  const std::string im = decimal_text(std::abs(z.imag()), decimals);
  // Judged on the rounded text, so an imaginary part too small for these decimals is left out.
  if (im != "0") out += (z.imag() < 0 ? "-" : "+") + im + "i";
  return out;
}

}  // namespace morbi::lab
