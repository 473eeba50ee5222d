/*
 * Turns SDL keyboard input into the strings the program reads as keys, by two routes.
 * map_key_press handles host actions, editing keys and extended keys; a key it doesn't list gives
 * a default KeyPress. Printable characters come through keys_from_text instead, one code page 437
 * byte to a string.
 */
#include "console/sdl/key_map.h"

#include "console/cp437.h"

namespace morbi {
namespace {

// The length is given because a "\0" literal would convert to an empty string.
std::string extended(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

}  // namespace

KeyPress map_key_press(SDL_Keycode key, Uint16 modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  auto press = [](std::string k) { return KeyPress{KeyAction::Key, std::move(k)}; };
  // Tested before the switch, which would otherwise turn Alt+Enter into "\r".
  if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
    return {KeyAction::ToggleFullscreen, {}};
  if (key == SDLK_F12) return {KeyAction::TogglePalette, {}};
  if (key == SDLK_F1) return {KeyAction::CycleCaptions, {}};
  if (key == SDLK_F10) return {KeyAction::ToggleSound, {}};
  // SDL numbers these keys consecutively, so F2 gives 60 and F9 gives 67.
  if (key >= SDLK_F2 && key <= SDLK_F9) return press(extended(59 + static_cast<int>(key - SDLK_F1)));
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return press("\r");
    case SDLK_BACKSPACE: return press("\b");
    case SDLK_ESCAPE: return press("\x1b");
    case SDLK_TAB: return press("\t");
    case SDLK_UP: return press(extended(72));
    case SDLK_DOWN: return press(extended(80));
    case SDLK_LEFT: return press(extended(75));
    case SDLK_RIGHT: return press(extended(77));
    case SDLK_HOME: return press(extended(71));
    case SDLK_END: return press(extended(79));
    case SDLK_PAGEUP: return press(extended(73));
    case SDLK_PAGEDOWN: return press(extended(81));
    case SDLK_INSERT: return press(extended(82));
    case SDLK_DELETE: return press(extended(83));
    default: return {};
  }
}

std::vector<std::string> keys_from_text(const char* utf8) {
  std::vector<std::string> keys;
  const std::string_view text(utf8);
  // The header has no step: next_code_point has to advance i, past broken bytes too, or the loop
  // would not end.
  for (std::size_t i = 0; i < text.size();) {
    const char32_t cp = next_code_point(text, i);
    if (cp == kBrokenUtf8) continue;        // broken UTF-8 types nothing
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters come from key presses
    const int byte = unicode_to_cp437(cp);
    // A result below 0x20, negatives included, adds no key, so the list may be shorter than the
    // text.
    if (byte >= 0x20 && byte != 0x7F) keys.emplace_back(1, static_cast<char>(byte));
  }
  return keys;
}

}  // namespace morbi
