/*
 * Turns SDL key presses and text input into the strings the program reads as keys. map_key_press()
 * checks the window's own keys first, then the control keys, then the extended table, and gives
 * None for the rest; keys_from_text() supplies the printable characters left out there.
 */
#include "hosts/sdl/key_map.h"

#include "console/cp437.h"
#include "console/scan_code.h"

namespace morbi {
namespace {

// The desktop's extended keys; F1 and F10 to F12 are the window's own (below).
constexpr struct {
  SDL_Keycode key;
  ScanCode code;
} kExtendedKeys[] = {
    {SDLK_F2, ScanCode::F2},         {SDLK_F3, ScanCode::F3},
    {SDLK_F4, ScanCode::F4},         {SDLK_F5, ScanCode::F5},
    {SDLK_F6, ScanCode::F6},         {SDLK_F7, ScanCode::F7},
    {SDLK_F8, ScanCode::F8},         {SDLK_F9, ScanCode::F9},
    {SDLK_UP, ScanCode::Up},         {SDLK_DOWN, ScanCode::Down},
    {SDLK_LEFT, ScanCode::Left},     {SDLK_RIGHT, ScanCode::Right},
    {SDLK_HOME, ScanCode::Home},     {SDLK_END, ScanCode::End},
    {SDLK_PAGEUP, ScanCode::PageUp}, {SDLK_PAGEDOWN, ScanCode::PageDown},
    {SDLK_INSERT, ScanCode::Insert}, {SDLK_DELETE, ScanCode::Delete},
};

}  // namespace

KeyPress map_key_press(SDL_Keycode key, Uint16 modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  auto press = [](std::string k) { return KeyPress{KeyAction::Key, std::move(k)}; };
  // Tested before the switch, or Alt+Enter would reach the program as a plain "\r".
  if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER)))
    return {KeyAction::ToggleFullscreen, {}};
  if (key == SDLK_F12) return {KeyAction::TogglePalette, {}};
  if (key == SDLK_F1) return {KeyAction::CycleCaptions, {}};
  if (key == SDLK_F10) return {KeyAction::ToggleSound, {}};
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return press("\r");
    case SDLK_BACKSPACE: return press("\b");
    case SDLK_ESCAPE: return press("\x1b");
    case SDLK_TAB: return press("\t");
    default: break;
  }
  for (const auto& extended : kExtendedKeys)
    if (extended.key == key) return press(extended_key(extended.code));
  return {};
}

std::vector<std::string> keys_from_text(const char* utf8) {
  std::vector<std::string> keys;
  const std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size();) {
    // The loop has no step of its own: this call moves i on, so the continues below go to the next
    // character.
    const char32_t cp = next_code_point(text, i);
    if (cp == kBrokenUtf8) continue;        // broken UTF-8 types nothing
    if (cp < 0x20 || cp == 0x7F) continue;  // control characters come from key presses
    const int byte = unicode_to_cp437(cp);
    // The range check drops both a character the page lacks (negative) and one it maps to a
    // control code. An é, U+00E9, becomes the single byte 0x82.
    if (byte >= 0x20 && byte != 0x7F) keys.emplace_back(1, static_cast<char>(byte));
  }
  return keys;
}

}  // namespace morbi
