/*
 * Turns journal rows into one CSV text. Each row becomes a list of plain strings, with question
 * kinds and answer codes put into words, and a single line writer passes every cell through the
 * same quoting. The header and the rows are built separately, so their columns must be kept in the
 * same order and number by hand.
 */
#include "class/class_csv.h"

#include <ctime>

#include "class/board_json.h"

namespace morbi::classroom {
namespace {

// Accepts an optional leading minus, digits and at most one point: "-12.5" passes, while "+5",
// "1e5" and "1.2.3" do not. At least one digit is needed, so "-" and "." fail.
bool plain_number(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// An answer or a truth in words: left or right for a position, minus or plus for a velocity.
std::string reply(QuestionKind kind, int code) {
  if (is_position(kind)) return code == 0 ? "left" : "right";
  return code == 0 ? "minus" : "plus";
}

std::string kind_name(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Sphere1Position: return "position S1";
    case QuestionKind::Sphere2Position: return "position S2";
    case QuestionKind::Sphere1Velocity: return "velocity S1";
    case QuestionKind::Sphere2Velocity: return "velocity S2";
  }
  return "";
}

// The Z is a literal in the format; it holds because gmtime_r breaks the time down in UTC. 0 gives
// "1970-01-01T00:00:00Z".
std::string utc_time(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  ::gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

std::string csv_cell(std::string_view text) {
  std::string cell = "\"";
  // So "=1+2" gets the apostrophe and "-5" stays a number, but "+5" gets one, since plain_number
  // takes no plus.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos && !plain_number(text))
    cell += '\'';
  for (char c : text) {
    // Every cell is quoted, so commas and line breaks inside need no further care; only quotes are
    // doubled.
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + "\"";
}

std::string journal_csv(const std::vector<JournalRow>& rows) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> header = {"time (UTC)", "name", "game of the run", "clock"};
  // Four leading columns, seven for each of four tests and four closing ones make 36.
  for (int t = 1; t <= 4; ++t)
    for (const char* part : {"question 1", "question 2", "answers", "truths", "right", "stake", "winnings after"})
      header.push_back("test " + std::to_string(t) + " " + part);
  for (const char* last : {"winnings", "placed", "place", "session"}) header.emplace_back(last);
  const auto line = [&out](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csv_cell(cells[i]);
    out += "\r\n";
  };
  line(header);
  for (const JournalRow& row : rows) {
    std::vector<std::string> cells = {utc_time(row.time), row.name, std::to_string(row.game), row.clock};
    for (std::size_t t = 0; t < 4; ++t) {
      if (t >= row.tests.size()) {
        // The 7 must match the parts named in the header: a game with two tests gets 14 empty
        // cells, which keeps its winnings under the right heading.
        cells.insert(cells.end(), 7, "");
        continue;
      }
      const TestRecord& r = row.tests[t];
      cells.push_back(kind_name(r.asked[0]));
      cells.push_back(kind_name(r.asked[1]));
      cells.push_back(reply(r.asked[0], r.answers[0]) + " " + reply(r.asked[1], r.answers[1]));
      cells.push_back(reply(r.asked[0], r.truths[0]) + " " + reply(r.asked[1], r.truths[1]));
      cells.push_back(r.right ? "yes" : "no");
      cells.push_back(points_json(r.stake));
      cells.push_back(points_json(r.winnings));
    }
    cells.push_back(points_json(row.winnings));
    cells.push_back(row.place ? "yes" : "no");
    // Without a place the cell is empty, matching the "no" before it.
    cells.push_back(row.place ? std::to_string(*row.place) : "");
    cells.push_back(row.session);
    line(cells);
  }
  return out;
}

std::string csv_file_name(const std::string& stamp) { return "morbilantesca-journal-" + stamp + ".csv"; }

}  // namespace morbi::classroom
