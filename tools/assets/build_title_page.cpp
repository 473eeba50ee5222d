// `tavorin`, the 80-column title page, from its character art (assets/title/title.txt, UTF-8
// with box- and block-drawing characters) and its colour map (assets/title/colours.txt).
#include <array>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/adapter.h"
#include "console/cp437.h"
#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {
namespace {

// Turns two text sources, the characters and their colours, into one 80-column text screen. Each
// source is checked and brought to exactly 80 bytes a row, so the final loop can index both by the
// same row and column. It then interleaves them, character before attribute, and writes the
// result. A fault in the text of either source throws with file and line before anything is
// written.
constexpr int kColumns = 80;
constexpr int kRows = kTextRows;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Files with CRLF ends would otherwise fail the "map" comparison and the 80-key count.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

[[noreturn]] void fail(const std::filesystem::path& file, int line, const std::string& what) {
  throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

// One line of the art as CP437 bytes, padded with blanks to the full width.
std::string art_row(const std::filesystem::path& file, int line_no, const std::string& utf8) {
  std::string row;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the number of bytes that follow it; -1 marks a continuation byte where a
    // character should start.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= utf8.size())
      fail(file, line_no, "broken UTF-8 at byte " + std::to_string(i + 1));
    // The mask keeps the lead's payload bits. For E2 96 88, extra is 2 and the mask 0x0F: 2, then
    // 0x96, then 0x2588, the full block.
    char32_t code = extra == 0 ? lead : (lead & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    const int byte = unicode_to_cp437(code);
    if (byte < 0)
      fail(file, line_no, "column " + std::to_string(row.size() + 1) + " holds a character code page 437 lacks");
    row.push_back(static_cast<char>(byte));
    i += static_cast<std::size_t>(extra) + 1;
  }
  // Counted after conversion, when one byte is one column; the UTF-8 line may be longer than 80
  // bytes.
  if (row.size() > kColumns) fail(file, line_no, "wider than 80 columns");
  row.resize(kColumns, ' ');
  return row;
}

// Rows missing at the end of the file become blank ones; surplus rows are an error, even empty
// ones.
std::array<std::string, kRows> read_art(const std::filesystem::path& file) {
  const std::vector<std::string> lines = split_lines(read_source(file));
  if (lines.size() > kRows) fail(file, kRows + 1, "more than 25 rows");
  std::array<std::string, kRows> rows;
  for (int r = 0; r < kRows; ++r)
    rows[static_cast<std::size_t>(r)] =
        art_row(file, r + 1, r < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(r)] : "");
  return rows;
}

// The legend (key, foreground, background) up to the line "map", then one key a cell.
std::array<std::string, kRows> read_attributes(const std::filesystem::path& file) {
  const std::vector<std::string> lines = split_lines(read_source(file));
  std::map<char, std::uint8_t> legend;
  std::size_t i = 0;
  for (; i < lines.size() && lines[i] != "map"; ++i) {
    // Without a '#', find gives npos and substr keeps the whole line. A '#' therefore can't be a
    // key, nor can a blank, which the extraction below skips.
    const std::string line = lines[i].substr(0, lines[i].find('#'));
    std::istringstream fields(line);
    char key = 0;
    int foreground = -1;
    int background = -1;
    if (!(fields >> key)) continue;
    if (!(fields >> foreground >> background) || foreground < 0 || foreground > 15 || background < 0 || background > 7)
      fail(file, static_cast<int>(i + 1), "a legend line is a key, a foreground 0-15 and a background 0-7");
    // Background in the high bits, foreground in the low four: 14 on 1 gives 0x1E. A key defined
    // twice keeps its last colours.
    legend[key] = static_cast<std::uint8_t>(background << 4 | foreground);
  }
  if (i == lines.size()) fail(file, static_cast<int>(i), "no line \"map\" before the colour map");
  std::array<std::string, kRows> rows;
  for (int r = 0; r < kRows; ++r) {
    // Line i is "map" itself, so row 0 is the line after it. Lines beyond the last row are
    // ignored.
    const std::size_t n = i + 1 + static_cast<std::size_t>(r);
    const int line_no = static_cast<int>(n + 1);
    if (n >= lines.size() || lines[n].size() != kColumns) fail(file, line_no, "a map row has 80 keys");
    std::string& row = rows[static_cast<std::size_t>(r)];
    for (char key : lines[n]) {
      const auto found = legend.find(key);
      if (found == legend.end()) fail(file, line_no, std::string("key '") + key + "' is not in the legend");
      row.push_back(static_cast<char>(found->second));
    }
  }
  return rows;
}

}  // namespace

void build_title_page(const std::filesystem::path& sources, const std::filesystem::path& out) {
  const std::array<std::string, kRows> art = read_art(sources / "title" / "title.txt");
  const std::array<std::string, kRows> attributes = read_attributes(sources / "title" / "colours.txt");
  ScreenImage page;  // text memory at 0xB800:0000
  page.bytes.reserve(kTextPageBytes);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      // The cell at row r, column c starts at byte 2 * (80 * r + c), so row 1 begins at byte 160.
      page.bytes.push_back(static_cast<std::uint8_t>(art[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
      page.bytes.push_back(
          static_cast<std::uint8_t>(attributes[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]));
    }
  }
  write_screen_image(out / "tavorin", page);
}

}  // namespace morbi::assets
