// The lesson from the closing menu: cover, pages, the observer comparison and the end screen.
#include "lesson/lesson.h"

namespace morbi {
namespace {

// One step of the lesson's pauses. The pauses wait on the clock, so the lesson keeps one pace
// on every machine and leaves the processor idle. At this length the cover's 40 cycles, an
// average of 499.5 + 250 steps each, last about 20 seconds.
constexpr double kStepSeconds = 20.0 / (40 * (499.5 + 250));

}  // namespace

void pause_steps(Console& con, int n) {
  if (n <= 0) return;
  con.pause(n * kStepSeconds);
}

void run_lesson(Console& con, const LessonPictures& pictures, bool program_ends_next) {
  show_lesson_cover(con, pictures);
  show_lesson_pages(con);
  run_observer_comparison(con);
  show_lesson_end(con, program_ends_next);
}

}  // namespace morbi
