// The leaderboard file `graduor`: twenty records of a quoted name, a comma and the points.
//
// The file is the players' history, so nothing in it is ever lost: a damaged file is copied
// aside before the game plays on with what could be read, a file that cannot be read is never
// written over, and every save replaces the file atomically.
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "console/item_file.h"
#include "ranking/leaderboard.h"

namespace morbi {
namespace {

constexpr std::size_t kPlaces = 20;
constexpr std::string_view kEmptyName = "       ";  // seven blanks, as a reset writes them


void reset_entries(Leaderboard& board) {
  for (LeaderboardEntry& entry : board.entries) entry = {std::string(kEmptyName), 0};
}

// Whole points as plain digits; other values in the shortest decimal form that reads back as
// the same float, without a zero before the point (".5", "-.25"), as the game prints numbers.
std::string points_text(float points) {
  if (points == 0) return "0";  // also for -0, which is not a negative value
  std::array<char, 64> buffer{};
  std::to_chars_result result{};
  if (std::trunc(points) == points)
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), points, std::chars_format::fixed, 0);
  else
    result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), points, std::chars_format::fixed);
  if (result.ec != std::errc()) return "0";  // cannot happen for a float in a 64-byte buffer
  std::string text(buffer.data(), result.ptr);
  if (text.starts_with("0.")) text.erase(0, 1);
  else if (text.starts_with("-0.")) text.erase(1, 1);
  return text;
}

std::string board_bytes(const Leaderboard& board) {
  std::string out;
  for (const LeaderboardEntry& entry : board.entries) append_record(out, entry.name, points_text(entry.points));
  return out;
}

std::string reset_bytes() {
  std::string out;
  for (std::size_t i = 0; i < kPlaces; ++i) append_record(out, kEmptyName, "0");
  return out;
}

// One line of the file as a record: exactly a name item and a number item.
std::optional<LeaderboardEntry> parse_record(std::string_view line) {
  ItemReader items{std::string(line)};
  const std::optional<Item> name = items.next();
  const std::optional<Item> points = items.next();
  if (!name || !points || points->quoted || !items.at_end()) return std::nullopt;
  const std::optional<float> value = parse_number(points->text);
  if (!value) return std::nullopt;
  return LeaderboardEntry{name->text, *value};
}

// What was wrong with a file, for the one line that reports it.
struct FileDamage {
  std::size_t good = 0;          // records kept
  std::size_t bad = 0;           // lines that are not records
  int first_bad_line = 0;        // 1-based
  std::string first_bad_text;    // that line as it stands
  bool too_many = false;         // records after the twentieth
};

// Reads the records in file order; blank lines are skipped, bad lines noted and left out.
FileDamage read_records(const std::string& bytes, Leaderboard& board) {
  FileDamage damage;
  reset_entries(board);
  std::size_t start = 0;
  int line_no = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    start = end + 1;
    ++line_no;
    if (line.ends_with('\r')) line.remove_suffix(1);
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
    if (damage.good == kPlaces) {
      damage.too_many = true;
      continue;
    }
    board.entries[damage.good++] = *record;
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

// Writes the whole file atomically, or reports why not; the game goes on either way.
void write_board_file(Console& con, const Ranking& ranking, const std::string& bytes, std::string_view done) {
  const std::string where = con.data_file_location(ranking.board_file);
  const std::string head = "the leaderboard is not " + std::string(done) + ": ";
  if (!ranking.board_writable) {
    con.report(head + where + " could not be read at start-up and is left as it was" +
               "; the leaderboard stays in memory");
    return;
  }
  std::string error;
  if (!con.replace_data_file(ranking.board_file, bytes, &error))
    con.report(head + error + "; " + where + " is left as it was");
}

}  // namespace

void load_leaderboard(Console& con, Ranking& ranking) {
  reset_entries(ranking.board);
  ranking.board_writable = true;

  const FileRead file = con.read_data_file(ranking.board_file);
  if (!file.found) return;  // the first save creates it
  if (!file.bytes) {
    ranking.board_writable = false;
    con.report("cannot read the leaderboard: " + file.error +
               "; playing with an empty leaderboard that will not be saved over it");
    return;
  }
  const std::string& bytes = *file.bytes;

  const FileDamage damage = read_records(bytes, ranking.board);
  if (damage.good == kPlaces && damage.bad == 0 && !damage.too_many) return;

  // A damaged file: keep its bytes in a copy before any save can replace it.
  std::string copy_error;
  const std::optional<std::string> copy =
      con.copy_data_file_aside(ranking.board_file, con.timestamp(), bytes, &copy_error);
  std::string line = "the leaderboard " + file.where + " is damaged: " + describe(damage) + "; kept " +
                     std::to_string(damage.good) + (damage.good == 1 ? " record" : " records") + " in file order";
  if (damage.good < kPlaces) line += ", the other places are empty";
  if (copy) {
    line += "; the file as it was is copied to " + *copy;
  } else {
    ranking.board_writable = false;
    line += "; it could not be copied aside (" + copy_error + "), so it will not be saved over";
  }
  con.report(line);
}

void save_leaderboard(Console& con, Ranking& ranking) {
  write_board_file(con, ranking, board_bytes(ranking.board), "saved");
}

void reset_leaderboard_file(Console& con, Ranking& ranking) {
  write_board_file(con, ranking, reset_bytes(), "reset");
}

}  // namespace morbi
