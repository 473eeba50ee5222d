// The player of a game: the name, the winnings and the stake, and which test is on.
#pragma once

#include <cstdint>
#include <string>

namespace morbi {

/// Whether the tests take stakes: not yet in the example, from test 1 on.
enum class Stakes : std::uint8_t { None, Taken };

struct GameState {
  std::string player_name;  // CP437, 1 to 10 letters once entered
  float winnings = 0;       // lire, may go negative
  float stake = 0;          // lire, kept between tests and games
  std::string stake_typed;  // the stake as the player typed it (CP437), for the captions
  float test_number = 0;    // 1 to 4 during the tests
  Stakes stakes = Stakes::None;
};

}  // namespace morbi
