// Keys of the page as the program receives them. The page sends a character typed as its Unicode
// code point (Enter, Backspace, Esc and Tab as their control codes), and an extended key
// (arrows, F2–F9, Home…) by the browser's name for it ("ArrowUp", "F2", "Home"). The page learns
// which is which from the game, at its start (page_key_table).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morbi {

/// One CP437 character; nothing for a character the code page lacks or a control code the
/// keyboard does not send.
std::optional<std::string> key_from_page(int code);

/// "\0" and the scan code of the browser's key named so; nothing for a key the program does not read.
std::optional<std::string> key_from_page_name(std::string_view name);

/// What the page sends for each key the program reads by the browser's name, as a JSON object:
/// an extended key by its name ("ArrowUp": "ArrowUp"), a control key by its code ("Enter": 13).
std::string page_key_table();

}  // namespace morbi
