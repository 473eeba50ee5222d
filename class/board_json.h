// The board and its names and points as the class API writes them: names as the screen shows
// them (UTF-8, trailing blanks left off), points as the shortest text that reads back the same.
#pragma once

#include <string>

#include "ranking/board.h"

namespace morbi::classroom {

/// The points as a JSON number, the shortest that reads back as the same float.
std::string points_json(float points);
/// A board name (CP437, blank-padded) as the screen shows it, in UTF-8 without the trailing blanks.
std::string display_name(const std::string& cp437_name);
/// [{"name": …, "points": …}, …] in the board's order.
std::string board_json(const Leaderboard& board);
/// {"error": why}.
std::string error_json(const std::string& why);

}  // namespace morbi::classroom
