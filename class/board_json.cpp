/*
 * Builds the class API's JSON by joining strings, with names and error texts passed through
 * json_string() for quoting.
 */
#include "class/board_json.h"

#include <charconv>

#include "console/cp437.h"
#include "wire/json_text.h"

namespace morbi::classroom {

std::string points_json(float points) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, points);
  // to_chars writes no closing zero, so the text is taken up to `end`.
  return ec == std::errc() ? std::string(text, end) : "0";
}

std::string display_name(const std::string& cp437_name) {
  std::string utf8 = cp437_to_utf8(cp437_name);
  while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
  return utf8;
}

std::string board_json(const Leaderboard& board) {
  std::string out = "[";
  // The comma goes before each entry but the first, so an empty board gives "[]".
  for (std::size_t i = 0; i < board.entries.size(); ++i) {
    if (i) out += ",";
    out += "{\"name\":" + json_string(display_name(board.entries[i].name)) +
           ",\"points\":" + points_json(board.entries[i].points) + "}";
  }
  return out + "]";
}

std::string error_json(const std::string& why) { return "{\"error\":" + json_string(why) + "}"; }

}  // namespace morbi::classroom
