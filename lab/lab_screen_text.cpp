/*
 * Builds the text of the lab's screens and puts it on the 40-column grid. The printing helpers go
 * through text_at, while the others only return strings, so the caller chooses the rows and must
 * leave room for them. Numbers are formatted by decimal_text and eigenvalue_text, and no state is
 * kept between calls.
 */
#include "lab/lab_screen_text.h"

#include "lab/eigenvalue_entry.h"

namespace morbi::lab {
namespace {

// x1 ... x6 as the screen names them, in the words of the lesson's page 2.
constexpr std::string_view kComponents[6] = {"la posizione del carrello",   "la velocita' del carrello",
                                             "l'angolo della prima asta",   "la velocita' della prima asta",
                                             "l'angolo della seconda asta", "la velocita' della seconda asta"};

}  // namespace

void begin_lab_screen(Console& con, int heading_col, std::string_view heading) {
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  con.clear();
  text_at(con, 1, heading_col, heading);
}

void text_at(Console& con, int row, int col, std::string_view text) {
  con.locate(row, col);
  con.print(text);
}

void blank_row(Console& con, int row, int col) {
  // Prints 40 - col spaces, over columns col to 39: from column 4 that is 36, the longest
  // eigenvalue line.
  text_at(con, row, col, std::string(41 - col, ' ').substr(0, 40 - col));
}

std::string row_text(const IntRow& v) {
  std::string out;
  for (int i = 0; i < 6; ++i) out += (i ? " " : "") + std::to_string(v[i]);
  return out;
}

std::string determinant_text(const Observability& o) {
  return std::to_string(o.det_factor) + " g^" + std::to_string(o.det_power) + " = " +
         decimal_text(determinant_at_earth_gravity(o), 1);
}

std::vector<std::string> hidden_words(const Observability& o) {
  std::vector<std::string> out;
  for (const IntRow& v : o.hidden) {
    int single = -1, nonzero = 0;
    // One nonzero entry hides a single component, which can be named: (1 0 0 0 0 0) gives the
    // cart's position. The strings keep the order of o.hidden, since show_observability pairs them
    // by index.
    for (int i = 0; i < 6; ++i)
      if (v[i] != 0) single = i, ++nonzero;
    out.push_back(nonzero == 1 ? std::string(kComponents[single]) + " non si ricava"
                               : "la combinazione v non si ricava");
  }
  return out;
}

std::vector<std::string> eigenvalue_rows(const std::vector<Eigenvalue>& values, int decimals, std::size_t width) {
  std::vector<std::string> rows{""};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string item = eigenvalue_text(values[i], decimals) + (i + 1 < values.size() ? "," : "");
    // The 1 is the joining space, and the comma already counts in the item. An item wider than
    // `width` gets a row to itself, uncut.
    if (!rows.back().empty() && rows.back().size() + 1 + item.size() > width) rows.emplace_back();
    rows.back() += (rows.back().empty() ? "" : " ") + item;
  }
  return rows;
}

}  // namespace morbi::lab
