// The replay runner (morbilantesca-replay) as the class tests play students with it: the key
// record of a game from a plan of answers and stakes, the verdicts the runner's captions give,
// and the keys from a game's last verdict to its closing menu.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace morbi::test {

// A verdict as the replay runner's caption of it says ("kind: verdict test=1 … answers=0,1
// truths=0,1 … stake=10000 winnings=10000").
struct RunnerVerdict {
  int test = 0;
  std::string kinds;  // "p1 p2", as the journal's CSV names them in short
  std::string answers, truths;
  double stake = 0, winnings = 0;
};

struct RunnerPlay {
  std::vector<RunnerVerdict> verdicts;  // the tests with a stake, in order
  std::string last_kind;                // the caption of the wait the keys ran out at
};

struct Plan {
  std::array<std::array<int, 2>, 4> sides{};  // each answer: 0 left or minus, 1 right or plus
  std::array<int, 4> stakes{};
};

/// The replay runner plays `keys` at `clock` from `board_before`; its captions, wait by wait.
RunnerPlay runner_play(const std::string& keys, const std::string& board_before, const std::string& clock = "09:41:27");

/// The four tests at the game's clock, in order, and the kinds their two questions ask.
extern const char* const kTestKinds[4][2];

/// The key answering a question of `kind` ("position S1") on `side` (0 left or minus, 1 right or plus).
std::string reply(const char* kind, int side);
/// One game's keys from the example on: the example's two answers, then the four tests.
std::string game_keys(const Plan& plan);
/// The first game's keys up to its example: the title, the name typed.
std::string first_keys(const std::string& name);
/// The keys after a game's last verdict up to its closing menu, as the runner finds them: one
/// Enter for the winnings or the loss, more for the table.
std::string to_the_menu(const std::string& record, const std::string& board_before,
                        const std::string& clock = "09:41:27");

}  // namespace morbi::test
