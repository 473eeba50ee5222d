// The text of the leaderboard file `graduor`: twenty records of a quoted name, a comma and the
// points, CR LF; what a damaged file holds, read in file order, and its damage in words.
#include <string>
#include <string_view>

#include "console/float_text.h"
#include "console/item_file.h"
#include "ranking/board_merge.h"

namespace morbi {
namespace {

constexpr std::string_view kEmptyName = "       ";  // seven blanks, as a reset writes them
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One line of the file as a record: exactly a name item and a number item. A name that holds a
// double quote (text after its closing quote, or an unquoted name with one) is no record: it
// could not be written back as the same name.
std::optional<LeaderboardEntry> parse_record(std::string_view line) {
  ItemReader items{std::string(line)};
  const std::optional<Item> name = items.next();
  const std::optional<Item> points = items.next();
  if (!name || !points || points->quoted || !items.at_end()) return std::nullopt;
  if (!name->clean || name->text.find('"') != std::string::npos) return std::nullopt;
  const std::optional<float> value = parse_number(points->text);
  if (!value) return std::nullopt;
  return LeaderboardEntry{name->text, *value};
}

}  // namespace

std::string points_text(float points) {
  if (points == 0) return "0";  // also for -0, which is not a negative value
  std::string text = float_to_fixed(points);
  if (text.starts_with("0.")) text.erase(0, 1);
  else if (text.starts_with("-0.")) text.erase(1, 1);
  return text;
}

void reset_entries(Leaderboard& leaderboard) {
  for (LeaderboardEntry& entry : leaderboard.entries) entry = {std::string(kEmptyName), 0};
}

std::string leaderboard_bytes(const Leaderboard& leaderboard) {
  std::string out;
  for (const LeaderboardEntry& entry : leaderboard.entries) append_record(out, entry.name, points_text(entry.points));
  return out;
}

std::string reset_bytes() {
  std::string out;
  for (std::size_t i = 0; i < kLeaderboardPlaces; ++i) append_record(out, kEmptyName, "0");
  return out;
}

// Reads the records in file order; blank lines are skipped, bad lines noted and left out.
FileDamage read_leaderboard(std::string_view bytes, Leaderboard& leaderboard) {
  FileDamage damage;
  reset_entries(leaderboard);
  // A file saved by an editor that marks its text as UTF-8 starts with the mark.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::size_t start = 0;
  int line_no = 0;
  while (start < bytes.size()) {
    // CR LF, LF alone and CR alone each end a line.
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++line_no;
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::optional<LeaderboardEntry> record = parse_record(line);
    if (!record) {
      if (damage.bad++ == 0) {
        damage.first_bad_line = line_no;
        // A long line is cut, so the report stays one readable line.
        damage.first_bad_text = std::string(line.substr(0, 60)) + (line.size() > 60 ? "..." : "");
      }
      continue;
    }
    if (damage.good == kLeaderboardPlaces) {
      damage.too_many = true;
      continue;
    }
    leaderboard.entries[damage.good++] = *record;
  }
  return damage;
}

std::string describe(const FileDamage& damage) {
  std::string what;
  if (damage.bad > 0) {
    what = "line " + std::to_string(damage.first_bad_line) + " is not a record of a quoted name and points (\"" +
           damage.first_bad_text + "\")";
    if (damage.bad > 1) what += " and " + std::to_string(damage.bad - 1) + " more lines are not either";
  } else if (damage.too_many) {
    what = "it holds more than 20 records";
  } else {
    what = "it holds only " + std::to_string(damage.good) + " of the 20 records";
  }
  if (damage.too_many && damage.bad > 0) what += ", and more than 20 records";
  return what;
}

std::string results_bytes(const std::vector<LeaderboardEntry>& results) {
  std::string out;
  for (const LeaderboardEntry& result : results) append_record(out, result.name, points_text(result.points));
  return out;
}

}  // namespace morbi
