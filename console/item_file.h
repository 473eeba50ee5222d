// Sequential text files of items: lines of items separated by commas, a string item optionally
// in double quotes (a quoted string keeps its blanks and may hold commas), numbers in decimal
// ("12", "-3", ".5", "-.044"), lines ended by CR LF (LF alone is read too). Pure parsing and
// writing of bytes: the files themselves are read and replaced by the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morbi {

struct Item {
  bool quoted = false;
  std::string text;   // without the quotes; unquoted items without surrounding blanks
  int line = 0;       // 1-based line where the item starts
  bool clean = true;  // false: a quote left open, or text between a closing quote and the separator
};

class ItemReader {
 public:
  explicit ItemReader(std::string bytes);
  /// The next item, or nothing at the end of the file. An unterminated quote ends at the line end.
  std::optional<Item> next();
  bool at_end() const;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  int line_ = 1;
};

/// The text without the blanks (spaces and tabs) before and after it.
std::string_view without_blanks(std::string_view text);

/// A decimal number as items and numeric line input write it: optional sign, digits with an
/// optional point (".5", "5."), optional exponent ("1e3", "1E-3"); blanks around it are
/// allowed. Nothing for any other text, or when the value is not a finite float.
std::optional<float> parse_number(std::string_view text);
/// Whether the text has that form, whatever its size: "1e999" has it, though no float holds it.
bool has_number_form(std::string_view text);

/// Appends a record: the string in double quotes, a comma, the number as given, CR LF.
void append_record(std::string& out, std::string_view text, std::string_view number);

}  // namespace morbi
