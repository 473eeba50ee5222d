// The lesson's last screen: a farewell line and three falling sweeps of tones, then back to the
// 40-column text screen for the closing menu.
#include "lesson/lesson.h"

#include "caption/cues.h"

namespace morbi {

void show_lesson_end(Console& con, bool program_ends_next) {
  cues::say(con, cues::KeyPause{.screen = cues::PauseScreen::ComparisonOver});
  con.wait_key();  // the comparison's last frame stays until then
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  con.clear();
  con.locate(23, 12);
  con.print("FINE DELLA LEZIONE", LineEnd::Yes);
  cues::say(con,
            cues::Passing{.moment = con.sound_heard() ? cues::Moment::LessonFarewell : cues::Moment::FarewellSilence});
  for (int sweep = 0; sweep < 3; ++sweep)
    for (int hz = 2000; hz >= 100; hz -= 25) con.tone(static_cast<float>(hz), 0.1f);
  cues::say(con, cues::KeyPause{.screen = cues::PauseScreen::LessonEnd, .program_ends_next = program_ends_next});
  con.wait_key();
  con.screen_mode(ScreenMode::Text);
  con.set_width(40);
}

}  // namespace morbi
