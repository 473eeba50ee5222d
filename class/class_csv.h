// The class's results journal as a spreadsheet's CSV: one row a game, its columns named, in
// UTF-8 with the names as the game keeps them; a cell a spreadsheet would take for a formula
// is written so it is read as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "class/results_journal.h"

namespace morbi::classroom {

/// One cell: in double quotes, its quotes doubled; text that begins with = + - @ (or a tab or a
/// carriage return) gets a ' before it, unless the whole cell is a plain number.
std::string csv_cell(std::string_view text);
/// The header row and a row for each game, lines ended CR LF, after a UTF-8 byte order mark
/// (so spreadsheets read the names' accents right).
std::string journal_csv(const std::vector<JournalRow>& rows);
/// "morbilantesca-journal-STAMP.csv".
std::string csv_file_name(const std::string& stamp);

}  // namespace morbi::classroom
