// The program's flow: start-up, introduction, games and the closing menu.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// The program entry: start-up, introduction, then games until the closing menu ends it.
/// Returns only by ProgramEnd.
void program_entry(Program& p);

/// Start-up steps: seed, title box, sprites, title page, leaderboard, march, parameters.
void start_up(Program& p);
/// The introduction: text, the free run, the diagram and its explanation.
void run_introduction(Program& p);
void draw_system_diagram(Program& p);

/// The opening screen of the first game (no pause: the name entry follows).
void show_opening_screen(Program& p);
/// One game from the example-test screen to the result (leaderboard and podium included).
void run_game(Program& p);

enum class NextGame : std::uint8_t { SamePlayer, NewPlayer, None };
/// The closing menu's questions; returns which game follows, or ends the program after the
/// reset question.
NextGame show_closing_menu(Program& p);
/// The closing menu's last question, whether to reset the leaderboard file.
void ask_reset_question(Program& p);

/// Seed from the clock string "HH:MM:SS" (pure, for tests).
int seed_from_clock(float H, float M, float S);

}  // namespace morbi
