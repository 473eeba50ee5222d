#include <algorithm>
#include <limits>

#include "console/console.h"
#include "console/item_file.h"

namespace morbi {
namespace {

constexpr std::size_t kMaxLine = 255;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view without_sign(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

// Digits in groups of three after a first group of one to three, the first digit not a 0, each
// group after a `mark` ("1,000", "25,500,000" with a comma): thousands grouped as the player's
// language may write them. `at_least` marks are needed.
bool grouped_thousands(std::string_view text, char mark, std::size_t at_least) {
  text = without_sign(text);
  if (text.empty() || text.front() == '0') return false;
  std::size_t marks = 0;
  std::size_t group = 0;
  bool first = true;
  for (const char c : text) {
    if (is_digit(c)) {
      ++group;
      if (group > 3) return false;
    } else if (c == mark) {
      if (group == 0 || (!first && group != 3)) return false;
      first = false;
      group = 0;
      ++marks;
    } else {
      return false;
    }
  }
  return marks >= at_least && group == 3;
}

// A number as the player types it: with a decimal point, or with one decimal comma in its place
// (as Italian writes it). A comma beside a point, a second comma, or a comma that may group
// thousands leaves the number unread.
std::optional<float> typed_number(std::string_view text) {
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas == 0) return parse_number(text);
  if (commas > 1 || text.find('.') != std::string_view::npos || grouped_thousands(text, ',', 1)) return std::nullopt;
  std::string pointed(text);
  pointed[pointed.find(',')] = '.';
  return parse_number(pointed);
}

// Why a text was refused. Digits with commas grouping thousands ("1,000"), or points doing so
// more than once ("1.000.000"), are thousands marks; digits with more than one decimal mark of
// either kind ("0,5,3", "0.5.3", "1,000.5") are a number with marks it cannot have; a number in
// form is one too large for any real, so out of any range asked.
NumberRefusal refusal_of(std::string_view text) {
  text = without_blanks(text);
  if (grouped_thousands(text, ',', 1) || grouped_thousands(text, '.', 2)) return NumberRefusal::ThousandsMark;
  const std::string_view unsigned_text = without_sign(text);
  const bool digits_and_marks = std::any_of(unsigned_text.begin(), unsigned_text.end(), is_digit) &&
                                std::all_of(unsigned_text.begin(), unsigned_text.end(),
                                            [](char c) { return is_digit(c) || c == '.' || c == ','; });
  const auto marks = std::count_if(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; });
  if (digits_and_marks && marks > 1) return NumberRefusal::DecimalMark;
  return has_number_form(text) ? NumberRefusal::OutOfRange : NumberRefusal::NotANumber;
}

}  // namespace

std::string Console::poll_key() {
  host_.collect_keys(keys_);
  return keys_.empty() ? std::string() : keys_.pop();
}

std::string Console::wait_key() {
  while (keys_.empty()) host_.wait(screen_, keys_, std::numeric_limits<double>::infinity(), WaitReason::Input);
  return keys_.pop();
}

// Row 25 always belongs to the program here: there is no label line to switch off.
void Console::key_labels_off() {}

void Console::wait_until(double time_s) {
  if (time_s > now_s()) host_.wait(screen_, keys_, time_s, WaitReason::Time);
}

int Console::text_columns() const { return screen_.mode == ScreenMode::Graphics ? 40 : screen_.columns; }

// Where the next printed character lands: after a filled last column, the next row.
Console::Cell Console::next_print_cell() const {
  if (pending_wrap_ || screen_.cursor_col > text_columns()) return {screen_.cursor_row + 1, 1};
  return {screen_.cursor_row, screen_.cursor_col};
}

// Where the character just printed stands: the cell before the cursor, or the filled last
// column while a wrap is pending.
Console::Cell Console::last_printed_cell() const {
  const int columns = text_columns();
  if (pending_wrap_ || screen_.cursor_col > columns) return {screen_.cursor_row, columns};
  if (screen_.cursor_col > 1) return {screen_.cursor_row, screen_.cursor_col - 1};
  return {screen_.cursor_row - 1, columns};
}

Console::Cell Console::cell_offset(Cell from, long cells) const {
  const long columns = text_columns();
  const long index = (from.row - 1L) * columns + (from.col - 1L) + cells;
  const long row = index >= 0 ? index / columns : -((-index + columns - 1) / columns);
  return {static_cast<int>(row + 1), static_cast<int>(index - row * columns + 1)};
}

// Blanks the cells from first to last in reading order, one row at a time so no blank run is
// moved to the next row.
void Console::blank_cells(Cell first, Cell last) {
  const int columns = text_columns();
  for (int row = std::max(first.row, 1); row <= std::min(last.row, kTextRows); ++row) {
    const int from = row == first.row ? first.col : 1;
    const int to = row == last.row ? last.col : columns;
    if (to < from) continue;
    locate(row, from);
    print(std::string(static_cast<std::size_t>(to - from + 1), ' '));
  }
}

std::string Console::read_line(std::string_view prompt, LineSpan& span) {
  print(prompt);
  Cell first = cell_offset(next_print_cell(), -static_cast<long>(prompt.size()));
  const bool cursor_was_visible = screen_.cursor_visible;
  if (!cursor_was_visible) {
    screen_.cursor_visible = true;
    changed();
  }

  std::string text;
  std::vector<Cell> cells;  // where each typed character stands, for Backspace and Esc
  Cell next = next_print_cell();
  while (true) {
    const std::string key = wait_key();
    if (key.size() != 1) continue;  // extended keys (arrows, function keys) do not edit
    const char c = key[0];
    if (c == kEnterKey) break;
    if (c == kBackspaceKey) {
      if (text.empty()) continue;
      const Cell at = cells.back();
      cells.pop_back();
      text.pop_back();
      locate(at.row, at.col);
      print(" ");
      locate(at.row, at.col);
      next = at;
    } else if (c == kEscapeKey) {
      if (text.empty()) continue;
      const Cell at = cells.front();
      blank_cells(at, cells.back());
      locate(at.row, at.col);
      text.clear();
      cells.clear();
      next = at;
    } else if (static_cast<unsigned char>(c) >= 32 && c != 127 && text.size() < kMaxLine) {
      print(key);
      const Cell at = last_printed_cell();
      // A character that landed on a higher row than expected means the screen scrolled:
      // everything written so far moved up with it.
      const int scrolled = next.row - at.row;
      if (scrolled > 0) {
        for (Cell& cell : cells) cell.row -= scrolled;
        first.row -= scrolled;
      }
      cells.push_back(at);
      text += c;
      next = next_print_cell();
    }
  }

  span.first = first;
  span.last = cells.empty() ? cell_offset(next, -1) : cells.back();
  span.any = !prompt.empty() || !cells.empty();
  print("", LineEnd::Yes);
  if (!cursor_was_visible) {
    screen_.cursor_visible = false;
    changed();
  }
  // The screen keeps the line as typed; every reader of a line gets it without the blanks
  // around it, so " S " answers as "S" does wherever the game asks.
  return std::string(without_blanks(text));
}

std::string Console::input_line(std::string_view prompt) {
  LineSpan span;
  return read_line(prompt, span);
}

Console::NumberReply Console::input_number_reply(std::string_view prompt, const RefusedNumber& on_refused) {
  const int row = screen_.cursor_row;
  const int col = screen_.cursor_col;
  while (true) {
    LineSpan span;
    std::string reply = read_line(prompt, span);
    if (const std::optional<float> value = typed_number(reply)) return {*value, std::move(reply)};
    // Not a number: the prompt and the reply vanish and the same question is asked again.
    if (span.any) blank_cells(span.first, span.last);
    locate(row, col);
    if (on_refused) on_refused(reply, refusal_of(reply));
  }
}

}  // namespace morbi
