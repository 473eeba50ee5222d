// The leaderboard's table: twenty numbered rows, names and points of the entries with at least
// one lira, and the player's place marked in red on green.
#include <string>

#include "ranking/leaderboard.h"

#include "caption/cues.h"

namespace morbi {
namespace {

// A name longer than the columns before the points (only a hand-edited file holds one) is cut
// for the table, so it cannot wrap onto the next row and push the table out of shape.
constexpr std::size_t kNameColumns = 18;

}  // namespace

std::string file_warning_line(const LeaderboardState& leaderboard) {
  return leaderboard.file_warning.empty() ? std::string() : "(" + leaderboard.file_warning + ")";
}

void show_file_warning(Console& con, const LeaderboardState& leaderboard, std::string_view headline, int row, int col,
                       int foreground, int background) {
  if (leaderboard.file_warning.empty()) return;
  con.text_colour(foreground, background);
  con.locate(row, col);
  con.print(headline);
  // No line end: the second row may be the screen's last, which must not scroll.
  con.locate(row + 1, col);
  con.print(file_warning_line(leaderboard));
}

void show_leaderboard(Console& con, const LeaderboardState& leaderboard, int place) {
  con.screen_mode(ScreenMode::Text);
  con.text_colour(15, 1, 1);
  con.clear();
  con.print("  Complimenti, ottima prestazione !!!", LineEnd::Yes);
  con.print("", LineEnd::Yes);
  con.print("Posizione       Nome          Punti", LineEnd::Yes);
  const auto& entries = leaderboard.records.entries;
  for (int j = 1; j <= static_cast<int>(entries.size()); ++j) {
    const LeaderboardEntry& entry = entries[static_cast<std::size_t>(j - 1)];
    con.locate(j + 3, 2);
    con.print_number(static_cast<float>(j), LineEnd::Yes);
    if (entry.points >= 1) {
      con.locate(j + 3, 16);
      con.print(std::string_view(entry.name).substr(0, kNameColumns), LineEnd::Yes);
      con.locate(j + 3, 34);
      con.print_formatted("#####", entry.points, LineEnd::Yes);
    }
  }
  // Rows 24 and 25 are free under the table: a save that failed says so there, in yellow.
  show_file_warning(con, leaderboard, "Attenzione: classifica non salvata", 24, 1, 14, 1);
  // The clear at the end takes the highlight colours, so they are set whatever the place.
  con.text_colour(4, 2);
  if (place >= 1 && place <= static_cast<int>(entries.size())) {
    con.locate(place + 3, 2);
    con.print_number(static_cast<float>(place), LineEnd::Yes);
  }
  cues::say(con, cues::LeaderboardShown{.place = place, .save_fault = file_warning_line(leaderboard)});
  con.wait_key();
  con.clear();
}

}  // namespace morbi
