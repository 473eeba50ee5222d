// The lesson's cover: the teacher's picture, whose mouth opens now and then.
#include "lesson/lesson.h"

#include "caption/cues.h"
#include "console/rounding.h"
#include "lesson/cover_layout.h"

namespace morbi {
namespace {

constexpr int kCycles = 40;

}  // namespace

void load_lesson_pictures(Console& con, LessonPictures& pictures) {
  pictures.cover = con.read_screen_image("COPLEZ");
  pictures.open_mouth = con.read_sprite("BOCCA", kMouthItems, kMouthBufferWords);
}

void show_lesson_cover(Console& con, const LessonPictures& pictures) {
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(0, 1);
  con.clear();
  con.load_screen(pictures.cover, 0);

  // The closed mouth is taken from the cover itself at every lesson; the open one was read
  // from its file at start-up.
  const SpriteImage closed_mouth = con.capture(kMouthLeft, kMouthTop, kMouthRight, kMouthBottom);
  const SpriteImage& open_mouth = pictures.open_mouth;

  // The teacher talks: the mouth opens after a random wait and closes again. Keys typed now
  // stay in the buffer for the waits that follow.
  cues::say(con, cues::Passing{.moment = cues::Moment::LessonTalk});
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    pause_steps(con, floor_to_int(con.random() * 1000));
    con.place(kMouthLeft, kMouthTop, open_mouth, Placement::Overwrite);
    pause_steps(con, 250);
    con.place(kMouthLeft, kMouthTop, closed_mouth, Placement::Overwrite);
  }
  cues::say(con, cues::KeyPause{.screen = cues::PauseScreen::LessonCover});
  con.wait_key();
}

}  // namespace morbi
