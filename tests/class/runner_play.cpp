/*
 * Builds key records as plain text, runs the replay program on them through the shell, and turns
 * the caption files it leaves into verdicts. Each run writes its board and keys into a temporary
 * folder of its own, where the captions land too. The key builders' pieces are joined by plain
 * concatenation, so the spaces at their ends matter.
 */
#include "tests/class/runner_play.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>

#include "tests/class/class_fixture.h"

namespace morbi::test {
namespace fs = std::filesystem;

namespace {

// The space before the name keeps it from matching the tail of a longer one. In "kind: verdict
// test=1 stake=10000", " test=" is found at 13, so the value starts at 13 + 4 + 2 = 19. The last
// value runs to the end of the line; a missing name gives "".
std::string field(const std::string& line, const std::string& name) {
  const std::size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const std::size_t from = at + name.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

}  // namespace

RunnerPlay runner_play(const std::string& keys, const std::string& board_before, const std::string& clock) {
  TempFolder dir;
  write_text_file(dir.path() / "graduor", board_before);
  write_text_file(dir.path() / "keys", keys);
  const std::string command = std::string(MORBI_BIN_DIR) + "/morbilantesca-replay --keys " +
                              (dir.path() / "keys").string() + " --clock " + clock + " --dir " + dir.path().string() +
                              " --out " + (dir.path() / "out").string() + " 2>/dev/null";
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) throw std::runtime_error("the replay runner failed: " + command);
  std::vector<fs::path> captions;
  for (const auto& e : fs::directory_iterator(dir.path() / "out"))
    if (e.path().string().ends_with(".caption.txt")) captions.push_back(e.path());
  // A directory iterator promises no order, and both last_kind and the order of the verdicts
  // follow this one.
  std::sort(captions.begin(), captions.end());
  RunnerPlay play;
  std::string previous;
  for (const fs::path& file : captions) {
    std::istringstream lines(read_text(file));
    std::string line;
    std::getline(lines, line);
    play.last_kind = line;
    // `previous` holds the last verdict line, even across captions of other kinds, so a verdict
    // shown on several captions counts once.
    if (!line.starts_with("kind: verdict ") || line == previous) continue;
    previous = line;
    RunnerVerdict v;
    v.test = std::stoi(field(line, "test"));
    if (v.test == 0) continue;  // the example
    v.answers = field(line, "answers");
    v.truths = field(line, "truths");
    v.stake = std::stod(field(line, "stake"));
    v.winnings = std::stod(field(line, "winnings"));
    play.verdicts.push_back(v);
  }
  return play;
}

const char* const kTestKinds[4][2] = {{"position S1", "position S2"},
                                      {"velocity S1", "velocity S2"},
                                      {"position S1", "velocity S1"},
                                      {"position S2", "velocity S2"}};

std::string reply(const char* kind, int side) {
  if (std::string_view(kind).starts_with("position")) return side ? "D" : "S";
  return side ? "+" : "-";
}

std::string game_keys(const Plan& plan) {
  std::string keys = "<Enter> D <Enter> S <Enter> <Enter> <Enter> <Enter>";
  for (int t = 0; t < 4; ++t)
    keys += " <Enter> " + reply(kTestKinds[t][0], plan.sides[t][0]) + " <Enter> " +
            reply(kTestKinds[t][1], plan.sides[t][1]) + " <Enter> " + std::to_string(plan.stakes[t]) +
            " <Enter> <Enter> <Enter>";
  return keys;
}

std::string first_keys(const std::string& name) { return "<Enter> <Enter> <Enter> " + name + " <Enter> "; }

std::string to_the_menu(const std::string& record, const std::string& board_before, const std::string& clock) {
  std::string enters;
  // Each try replays the whole record with one more Enter, as a run cannot be resumed.
  for (int n = 1; n <= 4; ++n) {
    enters += " <Enter>";
    if (runner_play(record + enters, board_before, clock).last_kind == "kind: menu-question ask=play-again")
      return enters;
  }
  throw std::runtime_error("the runner finds no closing menu after the game");
}

}  // namespace morbi::test
