// The keys that have names: each extended key by its scan code, and the control keys, with the
// word the key script writes for each ("<Up>", "<Enter>") and the browser's name for it
// (KeyboardEvent.key: "ArrowUp", "Enter"). The key script, the class client's record and the
// page's keys all read their names from these two tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/scan_code.h"

namespace morbi {

struct ExtendedKeyName {
  ScanCode code;
  std::string_view word;     // the key script's word, between < and >
  std::string_view browser;  // KeyboardEvent.key
};

inline constexpr ExtendedKeyName kExtendedKeyNames[] = {
    {ScanCode::F1, "F1", "F1"},
    {ScanCode::F2, "F2", "F2"},
    {ScanCode::F3, "F3", "F3"},
    {ScanCode::F4, "F4", "F4"},
    {ScanCode::F5, "F5", "F5"},
    {ScanCode::F6, "F6", "F6"},
    {ScanCode::F7, "F7", "F7"},
    {ScanCode::F8, "F8", "F8"},
    {ScanCode::F9, "F9", "F9"},
    {ScanCode::F10, "F10", "F10"},
    {ScanCode::Home, "Home", "Home"},
    {ScanCode::Up, "Up", "ArrowUp"},
    {ScanCode::PageUp, "PgUp", "PageUp"},
    {ScanCode::Left, "Left", "ArrowLeft"},
    {ScanCode::Right, "Right", "ArrowRight"},
    {ScanCode::End, "End", "End"},
    {ScanCode::Down, "Down", "ArrowDown"},
    {ScanCode::PageDown, "PgDn", "PageDown"},
    {ScanCode::Insert, "Ins", "Insert"},
    {ScanCode::Delete, "Del", "Delete"},
};

struct ControlKeyName {
  char byte;                 // as the program reads it
  std::string_view word;     // the key script's word, between < and >
  std::string_view browser;  // KeyboardEvent.key; "" for Space, which the page sends as the character it is
};

inline constexpr ControlKeyName kControlKeyNames[] = {
    {'\r', "Enter", "Enter"}, {'\b', "Backspace", "Backspace"}, {'\x1b', "Esc", "Escape"}, {'\t', "Tab", "Tab"},
    {' ', "Space", ""},
};

/// The key the key script's word names ("Up", "enter": any case); nothing for a word no key has.
std::optional<std::string> key_of_script_word(std::string_view word);

/// A key as the program receives it, as a word of the key script ("<Enter>", "<Up>", "è"); ""
/// for a key the script form has no word for.
std::string key_script_word(std::string_view key);

/// The extended key the browser names so (exactly, as KeyboardEvent.key spells it); nothing for
/// any other name.
std::optional<std::string> key_of_browser_name(std::string_view name);

}  // namespace morbi
