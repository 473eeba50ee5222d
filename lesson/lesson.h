// The lesson on observability: cover, seven pages, observer comparison and end screen.
#pragma once

#include "console/console.h"

namespace morbi {

void run_lesson(Console& con);
void show_lesson_cover(Console& con);
void show_lesson_pages(Console& con);
/// A busy pause of n counting steps (paced on the clock here, so it costs no CPU).
void pause_steps(Console& con, int n);
void run_observer_comparison(Console& con);
void show_lesson_end(Console& con);

}  // namespace morbi
