// The player's name, typed key by key into a 10-place field on row 23.
#include "game/quiz.h"

#include <string_view>

#include "console/cp437.h"

namespace morbi {
namespace {

constexpr int kNameRow = 23;
constexpr int kFirstColumn = 24;
constexpr int kEndColumn = 34;  // one past the tenth place

// The accented vowels of code page 437 that names may hold; ò and ù are not among them.
constexpr auto kAccentedInName = cp437("éàèìáíóú");
static_assert(kAccentedInName.view().size() == 8);

// Letters of the alphabet and those accented vowels.
bool accepted_in_name(int code) {
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) return true;
  return code != 0 && kAccentedInName.view().find(static_cast<char>(code)) != std::string_view::npos;
}

// A key a player may have typed for a name but that is no letter: a digit, "-", a blank or a
// mark of ASCII. The caption says so; keys that are letters but not allowed (ò, ù) are
// named in the caption from the start.
bool no_letter(int code) { return code >= 32 && code < 127 && !accepted_in_name(code); }

}  // namespace

void enter_player_name(Console& con, GameState& game, NameScreen screen) {
  const bool first_game = screen == NameScreen::Opening;
  cues::say(con, cues::NameEntry{.first_game = first_game});
  con.locate(kNameRow, 1, false);
  con.print("Inserisci il tuo nome: __________");
  std::string& name = game.player_name;
  name.clear();
  int column = kFirstColumn;
  std::string refused;  // the key the caption names as no letter
  for (;;) {
    const std::string key = con.wait_key();
    // An extended key begins with code 0 and so is never accepted.
    const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    // The caption tells of the last key that is no letter, until a letter or Backspace follows.
    if (no_letter(code) && key.substr(0, 1) != refused) {
      refused = key.substr(0, 1);
      cues::say(con, cues::NameEntry{.first_game = first_game, .not_a_letter = refused});
    } else if (!refused.empty() && (accepted_in_name(code) || code == kBackspaceKey)) {
      refused.clear();
      cues::say(con, cues::NameEntry{.first_game = first_game});
    }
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
      name.resize(static_cast<std::size_t>(column - 1 - kFirstColumn));  // the letters before the place blanked
      --column;
    } else if (code == kEnterKey) {
      if (column != kFirstColumn) return;
    }
  }
}

}  // namespace morbi
