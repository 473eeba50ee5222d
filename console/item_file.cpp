/*
 * Splits a text into comma-separated items, converts their numbers and writes records in the same
 * form. ItemReader owns the bytes and goes through them once: next() moves past one item and its
 * comma but leaves a line end for the following call, which counts the line there. has_number_form
 * settles the form before parse_number converts, since float_from_decimal expects a decimal
 * already checked.
 */
#include "console/item_file.h"

#include <charconv>
#include <cmath>

#include "console/float_text.h"

namespace morbi {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ItemReader::ItemReader(std::string bytes) : bytes_(std::move(bytes)) {}

// Looks ahead without moving, so trailing blank lines count as the end, while a lone comma still
// counts as an item to come.
bool ItemReader::at_end() const {
  for (std::size_t i = position_; i < bytes_.size(); ++i)
    if (!is_blank(bytes_[i]) && !is_line_end(bytes_[i])) return false;
  return true;
}

std::optional<Item> ItemReader::next() {
  // Blanks and line ends before an item are skipped; a comma right after a separator gives an
  // empty item.
  while (position_ < bytes_.size() && (is_blank(bytes_[position_]) || is_line_end(bytes_[position_]))) {
    // Only LF counts, so a CR LF pair is one line.
    if (bytes_[position_] == '\n') ++line_;
    ++position_;
  }
  if (position_ >= bytes_.size()) return std::nullopt;

  Item item;
  item.line = line_;
  if (bytes_[position_] == '"') {
    item.quoted = true;
    ++position_;
    while (position_ < bytes_.size() && bytes_[position_] != '"' && !is_line_end(bytes_[position_]))
      item.text += bytes_[position_++];
    // Steps over a closing quote but not over a line end, so a quote left open cannot swallow the
    // next line.
    if (position_ < bytes_.size() && bytes_[position_] == '"') ++position_;
    else item.clean = false;
    // Anything between the closing quote and the separator is not part of the item.
    for (; position_ < bytes_.size() && bytes_[position_] != ',' && !is_line_end(bytes_[position_]); ++position_)
      if (!is_blank(bytes_[position_])) item.clean = false;
  } else {
    while (position_ < bytes_.size() && bytes_[position_] != ',' && !is_line_end(bytes_[position_]))
      item.text += bytes_[position_++];
    while (!item.text.empty() && is_blank(item.text.back())) item.text.pop_back();
  }
  if (position_ < bytes_.size() && bytes_[position_] == ',') ++position_;
  return item;
}

std::string_view without_blanks(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool has_number_form(std::string_view text) {
  const std::string_view s = without_blanks(text);
  // Only decimal numbers pass (no "nan", "inf", hex or commas).
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digit_count = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digit_count;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digit_count;
  }
  // Digits on both sides of the point count together: ".5" and "5." pass, "." does not.
  if (digit_count == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

std::optional<float> parse_number(std::string_view text) {
  if (!has_number_form(text)) return std::nullopt;
  std::string_view s = without_blanks(text);
  const bool negative = s.front() == '-';
  // float_from_decimal takes no sign, so it is cut off here and put back on the result.
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
  // Too large for a float is refused; too small to tell from zero is zero.
  const std::optional<float> value = float_from_decimal(s);
  if (!value) return std::nullopt;
  return negative ? -*value : *value;
}

// The text goes in as it is. It must hold no double quote or line end, because next() would end
// the item there.
void append_record(std::string& out, std::string_view text, std::string_view number) {
  out += '"';
  out += text;
  out += "\",";
  out += number;
  out += "\r\n";
}

}  // namespace morbi
