// The player of a game: the name, the winnings and the stake, and which test is on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "caption/question_kind.h"

namespace morbi {

/// One test of a game with its stake, as its verdict settled it.
struct TestRecord {
  int test = 0;  // 1 to 4
  std::array<QuestionKind, 2> asked{};
  std::array<int, 2> answers{};  // 0 left or minus, 1 right or plus
  std::array<int, 2> truths{};
  bool right = false;
  float stake = 0;
  float winnings = 0;  // W after the stake was settled
};

/// Whether the tests take stakes: not yet in the example, from test 1 on.
enum class Stakes : std::uint8_t { None, Taken };

struct GameState {
  std::string player_name;  // CP437, 1 to 10 letters once entered
  float winnings = 0;       // lire, may go negative
  float stake = 0;          // lire, kept between tests and games
  std::string stake_typed;  // the stake as the player typed it (CP437), for the captions
  float test_number = 0;    // 1 to 4 during the tests
  Stakes stakes = Stakes::None;
  std::vector<TestRecord> tests;  // this game's tests with a stake, in the order played
  int games_played = 0;           // games of this run played to their result
};

}  // namespace morbi
