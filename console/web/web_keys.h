// Keys of the page as the program receives them. The page sends each key as one number: a
// Unicode code point for a character typed, or a negative scan code for an extended key
// (arrows, F1–F10, Home…); Enter, Backspace, Esc and Tab come as their control codes.
#pragma once

#include <optional>
#include <string>

namespace morbi {

/// The page's flag on characters that were pasted rather than typed: they wait for room in the buffer
/// instead of being dropped when it is full.
inline constexpr int kPastedKey = 0x40000000;

/// One CP437 character, or "\0" and the scan code; nothing for a character the code page lacks
/// or a control code the keyboard does not send.
std::optional<std::string> key_from_page(int code);

}  // namespace morbi
