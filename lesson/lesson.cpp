#include "lesson/lesson.h"

namespace morbi {

void run_lesson(Program&) {}
void show_lesson_cover(Program&) {}
void show_lesson_pages(Program&) {}
void pause_steps(Program&, int) {}
void run_observer_comparison(Program&) {}
void show_lesson_end(Program&) {}

}  // namespace morbi
