/*
 * Reads the adapter's character cells row by row and turns each finished row from code page 437
 * into UTF-8.
 */
#include <string>

#include "console/cp437.h"
#include "hosts/script/script_host.h"

namespace morbi {

std::string text_dump(const Adapter& screen) {
  const bool graphics = screen.mode == ScreenMode::Graphics;
  const int columns = graphics ? 40 : screen.columns;
  std::string out;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string cells;
    for (int col = 1; col <= columns; ++col) {
      // Rows and columns count from 1, the array from 0: row 2, column 1 is index 40.
      const std::uint8_t c = graphics ? screen.graphics_text[static_cast<std::size_t>((row - 1) * 40 + (col - 1))]
                                      : screen.text_char(row, col);
      // An empty cell (code 0: never written) shows as a blank.
      cells += static_cast<char>(c == 0 ? ' ' : c);
    }
    out += cp437_to_utf8(cells);
    out += '\n';
  }
  return out;
}

}  // namespace morbi
