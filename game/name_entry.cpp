// The player's name, typed key by key into a 10-place field on row 23.
#include "game/quiz.h"

namespace morbi {
namespace {

constexpr int kNameRow = 23;
constexpr int kFirstColumn = 24;
constexpr int kEndColumn = 34;  // one past the tenth place

// Letters of the alphabet and the accented vowels of code page 437 that names may hold; ò and
// ù are not among them.
bool accepted_in_name(int code) {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || code == 130 || code == 133 || code == 138 ||
         code == 141 || (code >= 160 && code <= 163);
}

}  // namespace

void enter_player_name(Console& con, GameState& game, NameScreen screen) {
  cues::say(con, cues::NameEntry{.first_game = screen == NameScreen::Opening});
  con.locate(kNameRow, 1, false);
  con.print("Inserisci il tuo nome: __________");
  std::string& name = game.player_name;
  name.clear();
  int column = kFirstColumn;
  for (;;) {
    const std::string key = con.wait_key();
    // An extended key begins with code 0 and so is never accepted.
    const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (accepted_in_name(code)) {
      if (column == kEndColumn) continue;
      name += key[0];
      con.locate(kNameRow, column, false);
      con.text_colour(15, 0, 0);
      con.print(key.substr(0, 1));
      ++column;
    } else if (code == kBackspaceKey) {
      if (column == kFirstColumn) continue;
      con.locate(kNameRow, column - 1, false);
      con.text_colour(3, 0, 0);
      con.print("_");
      name.resize(static_cast<std::size_t>(column - 25));
      --column;
    } else if (code == kEnterKey) {
      if (column != kFirstColumn) return;
    }
  }
}

}  // namespace morbi
