// The extended keys the program reads (arrows, Home, F1–F10…): each reaches it as two bytes, a
// zero and the key's scan code, as the old keyboard gave them. Every host's key map names its
// keys by this one table; their words in the key script and their browser names are
// console/key_names.h's.
#pragma once

#include <string>

namespace morbi {

enum class ScanCode : unsigned char {
  F1 = 59,
  F2 = 60,
  F3 = 61,
  F4 = 62,
  F5 = 63,
  F6 = 64,
  F7 = 65,
  F8 = 66,
  F9 = 67,
  F10 = 68,
  Home = 71,
  Up = 72,
  PageUp = 73,
  Left = 75,
  Right = 77,
  End = 79,
  Down = 80,
  PageDown = 81,
  Insert = 82,
  Delete = 83,
};

/// The key as the program reads it: a zero byte, then the scan code.
inline std::string extended_key(ScanCode code) { return {'\0', static_cast<char>(code)}; }

}  // namespace morbi
