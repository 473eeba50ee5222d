// Keys of the desktop's keyboard as the program receives them: printable characters come only
// from text input (so AltGr, dead keys and compose work as the desktop sets them), control and
// extended keys only from key presses, so no key arrives twice.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace morbi {

enum class KeyAction { None, Key, ToggleFullscreen, TogglePalette, CycleCaptions, ToggleSound };

struct KeyPress {
  KeyAction action = KeyAction::None;
  std::string key;  // for KeyAction::Key: one CP437 character, or "\0" and a scan code
};

/// What a key press means: a control or extended key, the full-screen toggle (Alt+Enter, F11),
/// the palette toggle (F12), the captions' next choice (F1), the sound off and on (F10), or
/// nothing (printable keys arrive as text input instead).
KeyPress map_key_press(SDL_Keycode key, Uint16 modifiers);

/// The keys of a text-input string: each character the code page has, as its CP437 byte;
/// characters it lacks, and control characters, are dropped.
std::vector<std::string> keys_from_text(const char* utf8);

}  // namespace morbi
