// The window's keyboard: which keys the program receives for the desktop's key presses and
// text input.
#include "hosts/sdl/key_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morbi {
namespace {

// An extended key is two bytes, a zero and then the scan code, so ext(72) is a zero followed by
// 'H'. The zero is built by count because a plain "\0" literal would be taken as an empty string.
std::string ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

TEST(KeyMap, ControlAndExtendedKeysGiveTheirCodes) {
  const struct {
    SDL_Keycode key;
    std::string expected;
  } cases[] = {
      {SDLK_RETURN, "\r"},    {SDLK_KP_ENTER, "\r"},  {SDLK_BACKSPACE, "\b"},   {SDLK_ESCAPE, "\x1b"},
      {SDLK_TAB, "\t"},       {SDLK_F2, ext(60)},     {SDLK_F9, ext(67)},       {SDLK_UP, ext(72)},
      {SDLK_DOWN, ext(80)},   {SDLK_LEFT, ext(75)},   {SDLK_RIGHT, ext(77)},    {SDLK_HOME, ext(71)},
      {SDLK_END, ext(79)},    {SDLK_PAGEUP, ext(73)}, {SDLK_PAGEDOWN, ext(81)}, {SDLK_INSERT, ext(82)},
      {SDLK_DELETE, ext(83)},
  };
  for (const auto& c : cases) {
    // No modifier is held, which matters for the two Enter keys: with Alt they switch full screen
    // instead of giving "\r".
    const KeyPress press = map_key_press(c.key, KMOD_NONE);
    EXPECT_EQ(press.action, KeyAction::Key) << SDL_GetKeyName(c.key) << " does not reach the program";
    EXPECT_EQ(press.key, c.expected) << SDL_GetKeyName(c.key) << " arrives as the wrong key";
  }
}

// SDL reports a printable key both as a key press and as text input. The press must therefore give
// None, and keys_from_text delivers the character.
TEST(KeyMap, PrintableKeysArriveOnlyAsTextSoNoneArrivesTwice) {
  for (SDL_Keycode key : {SDL_Keycode{SDLK_a}, SDL_Keycode{SDLK_1}, SDL_Keycode{SDLK_SPACE}, SDL_Keycode{SDLK_KP_5}})
    EXPECT_EQ(map_key_press(key, KMOD_NONE).action, KeyAction::None) << SDL_GetKeyName(key) << " would arrive twice";
}

// Shift makes no difference to the host's own keys, and either Alt turns either Enter into the
// full screen switch.
TEST(KeyMap, AltEnterAndF11SwitchFullScreenF12ThePaletteF1TheCaptionsF10TheSoundAndNoneReachesTheProgram) {
  EXPECT_EQ(map_key_press(SDLK_F10, KMOD_NONE).action, KeyAction::ToggleSound);
  EXPECT_EQ(map_key_press(SDLK_F10, KMOD_LSHIFT).action, KeyAction::ToggleSound);
  EXPECT_EQ(map_key_press(SDLK_F1, KMOD_NONE).action, KeyAction::CycleCaptions);
  EXPECT_EQ(map_key_press(SDLK_F1, KMOD_LSHIFT).action, KeyAction::CycleCaptions);
  EXPECT_EQ(map_key_press(SDLK_RETURN, KMOD_LALT).action, KeyAction::ToggleFullscreen);
  EXPECT_EQ(map_key_press(SDLK_KP_ENTER, KMOD_RALT).action, KeyAction::ToggleFullscreen);
  EXPECT_EQ(map_key_press(SDLK_F11, KMOD_NONE).action, KeyAction::ToggleFullscreen);
  EXPECT_EQ(map_key_press(SDLK_F12, KMOD_NONE).action, KeyAction::TogglePalette);
  EXPECT_EQ(map_key_press(SDLK_F12, KMOD_LSHIFT).action, KeyAction::TogglePalette);
  const KeyPress esc = map_key_press(SDLK_ESCAPE, KMOD_NONE);
  EXPECT_EQ(esc.action, KeyAction::Key) << "Esc belongs to the program";
  EXPECT_EQ(esc.key, "\x1b");
}

TEST(KeyMap, TextBecomesCodePageCharactersAndUnknownOnesAreDropped) {
  // Each character kept becomes a string of its own, in order: è is 0x8A and ù is 0x97 in code
  // page 437. The euro sign has no place there and 0x7F is a control character, so five characters
  // typed give three keys.
  const std::vector<std::string> keys = keys_from_text("aè€ù\x7f");
  const std::vector<std::string> expected = {"a", "\x8a", "\x97"};
  EXPECT_EQ(keys, expected) << "typed accented letters are not the screen's characters";
  // Enter and Tab already come from map_key_press as "\r" and "\t", so the text path has to leave
  // them out.
  EXPECT_TRUE(keys_from_text("\r\t").empty()) << "control characters from text input would arrive twice";
}

}  // namespace
}  // namespace morbi
