// The lesson on observability: cover, seven pages, observer comparison and end screen.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// COPLEZ and BOCCA, read and checked once at start-up.
void load_lesson_pictures(Program& p);
void run_lesson(Program& p);
void show_lesson_cover(Program& p);
void show_lesson_pages(Program& p);
/// A busy pause of n counting steps (paced on the clock here, so it costs no CPU).
void pause_steps(Program& p, int n);
void run_observer_comparison(Program& p);
void show_lesson_end(Program& p);

}  // namespace morbi
