// The player's name, key by key in the 10-place field of row 23.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/caption.h"
#include "console/cp437.h"
#include "game/quiz.h"
#include "tests/game/typed_keys.h"

namespace morbi::test {
namespace {

// Each test scripts its keystrokes up front, sets the screen with prepare, runs enter_player_name
// until it returns, then inspects what remains: the stored name and unread keys, or the characters
// and colours on row 23. The colour checks count on prepare having run first, since they expect
// its cyan on black outside the typed letter.
const std::string kF1{'\0', ';'};
// Braces keep both characters; a literal beginning with a null would convert to an empty string.
const std::string kCursorLeft{'\0', 'K'};

// The screen both callers leave: 40-column text, cyan on black.
void prepare(Rig& rig) {
  rig.con.screen_mode(ScreenMode::Text);
  rig.con.set_width(40);
  rig.con.text_colour(3, 0, 0);
  rig.con.clear();
}

struct NameCase {
  const char* what;
  std::vector<std::string> keys;
  std::string name;  // CP437
};

TEST(NameEntry, TakesOnlyLettersAndTheAllowedAccentsUpToTen) {
  const NameCase cases[] = {
      {"accented é and ì", {"\x82", "\x8d", "\xa0", "\x85", kEnter}, "\x82\x8d\xa0\x85"},
      {"ò, ù, blank, digit, apostrophe, Escape, Tab and extended keys ignored",
       {"\x95", "\x97", " ", "7", "'", "\x1b", "\t", kF1, kCursorLeft, ",", "\"", "a", kEnter},
       "a"},
      {"an eleventh letter ignored", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", kEnter}, "abcdefghij"},
      {"after a Backspace the tenth place takes a letter again",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", kBackspace, "Z", kEnter},
       "abcdefghiZ"},
      {"Enter and Backspace on an empty field ignored", {kEnter, kBackspace, kEnter, "X", kEnter}, "X"},
      {"Backspace drops the last letter", {"a", "b", "c", kBackspace, kBackspace, kEnter}, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case, so no name or unread key carries over.
    Rig rig({.typed = c.keys});
    prepare(rig);
    enter_player_name(rig.p.con, rig.p.game);
    EXPECT_EQ(cp437_to_utf8(rig.p.game.player_name), cp437_to_utf8(c.name));
    // In the empty-field case, stopping at the first Enter would leave 4 of the 5 keys.
    EXPECT_EQ(rig.host.keys_left(), 0u) << "the entry ended before the last Enter";
  }
}

TEST(NameEntry, LettersShowBrightWhiteAndBackspaceRestoresCyanUnderscores) {
  Rig rig({.typed = {"a", "b", "c", kBackspace, kBackspace, kEnter}});
  prepare(rig);
  enter_player_name(rig.p.con, rig.p.game);
  EXPECT_EQ(rig.row(23), full_row("Inserisci il tuo nome: a_________"));
  const Adapter& s = rig.con.adapter();
  EXPECT_EQ(s.text_attr(23, 1), 0x03) << "the label is not cyan on black";
  // The label with its trailing blank fills columns 1 to 23, so the field starts at 24.
  EXPECT_EQ(s.text_attr(23, 24), 0x0F) << "the typed letter is not bright white on black";
  // These columns held the b and c that the two Backspaces removed.
  for (int col : {25, 26}) {
    EXPECT_EQ(s.text_char(23, col), '_') << "column " << col;
    EXPECT_EQ(s.text_attr(23, col), 0x03) << "the underscore restored at column " << col << " is not cyan";
  }
  // Column 33 is the tenth and last place (24 + 9), never typed in here.
  EXPECT_EQ(s.text_attr(23, 33), 0x03);
  EXPECT_FALSE(s.cursor_visible) << "the cursor shows during the name entry";
}

// A key that is no letter (a digit, "-", a blank, a mark) is named in the caption's first line
// until a letter or Backspace follows; a letter that is not allowed (ò) and a key of no
// character leave the caption as it is.
TEST(NameEntry, TheCaptionSaysAKeyIsNoLetterUntilALetterOrBackspaceFollows) {
  const std::string plain = "name-entry first-game=yes";
  struct Case {
    const char* what;
    std::vector<std::string> keys;    // the last one is Enter
    std::vector<std::string> marked;  // the key each wait's caption names, from the wait before the first key
  };
  const Case cases[] = {
      {"a digit, then a letter", {"7", "a", kEnter}, {"", "7", ""}},
      {"a minus twice, then Backspace", {"a", "-", "-", kBackspace, "b", kEnter}, {"", "", "-", "-", "", ""}},
      {"ò and F1 keep the last one named", {"a", " ", "\x95", kF1, "3", "b", kEnter}, {"", "", " ", " ", " ", "3", ""}},
      {"ò alone names nothing", {"\x95", "a", kEnter}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig({.typed = c.keys});
    prepare(rig);
    std::vector<std::string> kinds, first_lines;
    rig.host.on_input_wait = [&](const Adapter&, int) {
      kinds.push_back(rig.host.caption().kind);
      first_lines.push_back(rig.host.caption().english.at(0));
    };
    enter_player_name(rig.p.con, rig.p.game);
    ASSERT_EQ(kinds.size(), c.marked.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE("wait " + std::to_string(i));
      EXPECT_EQ(kinds[i], c.marked[i].empty() ? plain : plain + " not-a-letter=" + c.marked[i]);
      EXPECT_EQ(first_lines[i].find("\"" + c.marked[i] + "\" is not a letter") != std::string::npos,
                !c.marked[i].empty())
          << first_lines[i];
    }
  }
}

}  // namespace
}  // namespace morbi::test
