// All program-wide state, in one struct that the program's flow receives: each subsystem's own
// state, as that subsystem defines it, next to the console.
#pragma once

#include <string>

#include "console/console.h"
#include "game/player.h"
#include "lesson/lesson.h"
#include "music/march.h"
#include "ranking/board.h"
#include "sim/pendulum.h"

namespace morbi {

/// The title page's picture file.
inline constexpr std::string_view kTitlePageFile = "tavorin";

// How a run starts, as the host's options chose; the game's own way by default.
struct StartChoices {
  bool lesson_only = false;     // after the start-up straight to the lesson, then the reset question
  bool skip_march = false;      // the start-up's poll finds a key typed ahead (none is left over)
  bool lab = false;             // the observer lab in place of the game, then the program ends
  bool lab_f_to_menu = false;   // F in the lab goes back to its menu rather than asking to leave
  bool ask_board_reset = true;  // false: the reset question is answered no without being shown
};

struct Program {
  explicit Program(Console& console) : con(console) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& con;
  StartChoices start;

  // Start-up
  float clock_H = 0;
  float clock_M = 0;
  float clock_S = 0;
  std::string title_file{kTitlePageFile};

  Simulation sim;
  GameState game;
  LeaderboardState leaderboard;
  LessonPictures lesson;
  NoteFrequencies note_frequencies{};
};

}  // namespace morbi
