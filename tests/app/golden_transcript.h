// The screens of a checked-in golden transcript (tests/golden/<case>/transcript.txt): each
// starts at a line "== NAME" and lists its rows that are not blank as " 7|text", trailing blanks
// cut.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace morbi::test {

struct TranscriptScreen {
  std::string name;                 // "0012" or "at-0041.00"
  std::map<int, std::string> rows;  // by row number from 1

  /// The row's text, "" for a blank row.
  std::string row(int r) const {
    const auto found = rows.find(r);
    return found == rows.end() ? std::string() : found->second;
  }
};

inline std::string read_golden_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The golden case's folder: "win", "lose", "lesson", ...
inline std::string golden_case_dir(const std::string& name) {
  return std::string(MORBI_SOURCE_DIR) + "/tests/golden/" + name;
}

inline std::vector<TranscriptScreen> read_transcript(const std::string& case_dir) {
  std::vector<TranscriptScreen> screens;
  std::istringstream transcript(read_golden_file(case_dir + "/transcript.txt"));
  for (std::string line; std::getline(transcript, line);) {
    if (line.rfind("== ", 0) == 0) {
      screens.push_back({line.substr(3), {}});
    } else if (!screens.empty() && line.size() > 3 && line[2] == '|') {
      screens.back().rows[std::stoi(line.substr(0, 2))] = line.substr(3);
    }
  }
  return screens;
}

}  // namespace morbi::test
