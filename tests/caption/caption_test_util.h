// Helpers of the caption tests: building questions' subjects and reading a caption's lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "caption/cues.h"

namespace morbi::cues {

inline constexpr QuestionKind kS1Position = QuestionKind::Sphere1Position;
inline constexpr QuestionKind kS2Position = QuestionKind::Sphere2Position;
inline constexpr QuestionKind kS1Velocity = QuestionKind::Sphere1Velocity;
inline constexpr QuestionKind kS2Velocity = QuestionKind::Sphere2Velocity;

/// Cells a UTF-8 line takes: one for each character, counted by the bytes that begin one.
inline std::size_t cells(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

/// Line n (from 1) of a language's lines, or "" when the caption has fewer.
inline std::string line(const std::vector<std::string>& lines, std::size_t n) {
  return n >= 1 && n <= lines.size() ? lines[n - 1] : std::string();
}

}  // namespace morbi::cues
