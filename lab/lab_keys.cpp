#include "lab/lab_keys.h"

namespace morbi::lab {

std::optional<std::string> read_lab_line(Console& con, int row, int col, std::size_t longest) {
  std::string text;
  con.locate(row, col, true);
  while (true) {
    const std::string key = con.wait_key();
    if (key.size() != 1) continue;  // arrows and function keys do not edit
    const char c = key[0];
    if (c == kEnterKey) break;
    if (c == kEscapeKey) {
      if (text.empty()) {
        con.locate(row, col, false);
        return std::nullopt;
      }
      con.locate(row, col);
      con.print(std::string(text.size(), ' '));
      text.clear();
    } else if (c == kBackspaceKey) {
      if (text.empty()) continue;
      text.pop_back();
      con.locate(row, col + static_cast<int>(text.size()));
      con.print(" ");
    } else if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127 && text.size() < longest) {
      con.locate(row, col + static_cast<int>(text.size()));
      con.print(std::string(1, c));
      text += c;
    }
    con.locate(row, col + static_cast<int>(text.size()), true);
  }
  con.locate(row, col + static_cast<int>(text.size()), false);
  return text;
}

LabKey wait_lab_key(Console& con, bool replay) {
  while (true) {
    const std::string key = con.wait_key();
    if (key.size() != 1) continue;
    switch (key[0]) {
      case kEnterKey: return LabKey::Next;
      case kEscapeKey: return LabKey::Back;
      case 'f':
      case 'F': return LabKey::Leave;
      case 'r':
      case 'R':
        if (replay) return LabKey::Replay;
        break;
      case 'e':
      case 'E':
        if (replay) return LabKey::Export;
        break;
      default: break;
    }
  }
}

}  // namespace morbi::lab
