// The lesson on observability: cover, seven pages, observer comparison and end screen.
#pragma once

#include <vector>

#include "caption/cues.h"
#include "console/console.h"
#include "console/images.h"

namespace morbi {

/// The lesson's pictures, read and checked once at start-up.
struct LessonPictures {
  ScreenImage cover;       // COPLEZ
  SpriteImage open_mouth;  // BOCCA
};

/// COPLEZ and BOCCA, read and checked once at start-up.
void load_lesson_pictures(Console& con, LessonPictures& pictures);
/// The lesson; `program_ends_next`: no reset question follows it, its last screen says the program ends.
void run_lesson(Console& con, const LessonPictures& pictures, bool program_ends_next = false);
void show_lesson_cover(Console& con, const LessonPictures& pictures);
void show_lesson_pages(Console& con);
/// The figures page 1 to 7 prints that its caption states, as the page prints them.
std::vector<cues::PageFigure> lesson_page_figures(int page);
/// A busy pause of n counting steps (paced on the clock here, so it costs no CPU).
void pause_steps(Console& con, int n);
void run_observer_comparison(Console& con);
void show_lesson_end(Console& con, bool program_ends_next = false);

}  // namespace morbi
