// The caption beside the picture: the console keeps the current one and hands it to the host,
// which shows it. Only the console, the hosts and what composes captions need its shape; the
// game's routines name their moments as cues (caption/cues.h) and never see it.
#pragma once

#include <string>
#include <vector>

namespace morbi {

/// What the program waits for and why, as the player reads it beside the picture: the same
/// lines in Italian and in English (UTF-8, only characters code page 437 can show, at most
/// kCaptionLines lines of at most kCaptionColumns characters), and its kind with its values
/// ("question sphere=1 asks=position slot=1") for tests and tools. The program writes every
/// word of it; a host only chooses the language and shows the lines.
struct Caption {
  std::string kind;
  std::vector<std::string> italian;
  std::vector<std::string> english;
  // The line (from 0) that tells the player keys typed now are kept for the pauses after it, or
  // -1: where the host drops such keys, it shows its own line there instead (type_ahead.h).
  int kept_keys_line = -1;
  bool operator==(const Caption&) const = default;
};
inline constexpr int kCaptionLines = 3;
inline constexpr int kCaptionColumns = 80;

}  // namespace morbi
