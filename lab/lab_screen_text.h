// The lab's text on the graphics screen: a heading, rows printed in place, and the words that
// name what cannot be told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "lab/estimator_gains.h"
#include "lab/observability.h"

namespace morbi::lab {

/// A cleared graphics screen in the lesson's colours with the heading on row 1.
void begin_lab_screen(Console& con, int heading_col, std::string_view heading);
/// Text at a cell, no line end (so row 25 never scrolls the screen).
void text_at(Console& con, int row, int col, std::string_view text);
/// Blanks a row from a column to the end.
void blank_row(Console& con, int row, int col = 1);

/// "1 0 0 0 0 0" for a row or a direction.
std::string row_text(const IntRow& v);
/// det O as the screen and the caption show it: "16 g^6 = 14173478.1".
std::string determinant_text(const Observability& o);
/// The screen's sentences for what cannot be told, one a direction, each within 39 columns.
std::vector<std::string> hidden_words(const Observability& o);
/// Eigenvalues joined by ", " in rows of at most `width` characters.
std::vector<std::string> eigenvalue_rows(const std::vector<Eigenvalue>& values, int decimals, std::size_t width);

}  // namespace morbi::lab
