// Helpers for the leaderboard tests: the file's bytes, its records and boards to start from.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "app/program_state.h"
#include "tests/platform/file_cases.h"
#include "tests/support/rig.h"

namespace morbi::test {

/// Rig options with only a key script.
inline RigOptions with_keys(std::string keys) {
  RigOptions options;
  options.keys = std::move(keys);
  return options;
}

inline const std::string kResetRecord = "\"       \",0\r\n";

inline std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

/// Twenty entries of the given points, named "P1" to "P20".
inline Leaderboard board_of(float points) {
  Leaderboard board;
  for (std::size_t i = 0; i < board.entries.size(); ++i) board.entries[i] = {"P" + std::to_string(i + 1), points};
  return board;
}

/// Twenty entries as a reset leaves them: seven blanks and no points.
inline Leaderboard empty_board() {
  Leaderboard board;
  for (LeaderboardEntry& entry : board.entries) entry = {"       ", 0};
  return board;
}

/// A 40-column text row with the given texts at their columns (1-based).
inline std::string text_row(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string row(40, ' ');
  for (const auto& [col, text] : parts) row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  return row;
}

}  // namespace morbi::test
