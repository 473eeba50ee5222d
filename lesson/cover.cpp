// The lesson's cover: the teacher's picture, whose mouth opens now and then.
#include "lesson/lesson.h"

#include "console/rounding.h"
#include "lesson/cover_layout.h"

namespace morbi {
namespace {

constexpr int kCycles = 40;

}  // namespace

void load_lesson_pictures(Program& p) {
  p.lesson.cover = p.con.read_screen_image("COPLEZ");
  p.lesson.open_mouth = p.con.read_sprite("BOCCA", kMouthItems, kMouthBufferWords);
}

void show_lesson_cover(Program& p) {
  Console& con = p.con;
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(0, 1);
  con.clear();
  con.load_screen(p.lesson.cover, 0);

  // The closed mouth is taken from the cover itself at every lesson; the open one was read
  // from its file at start-up.
  const SpriteImage closed_mouth = con.capture(kMouthLeft, kMouthTop, kMouthRight, kMouthBottom);
  const SpriteImage& open_mouth = p.lesson.open_mouth;

  // The teacher talks: the mouth opens after a random wait and closes again. Keys typed now
  // stay in the buffer for the waits that follow.
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    pause_steps(p, floor_to_int(con.random() * 1000));
    con.place(kMouthLeft, kMouthTop, open_mouth, Placement::Overwrite);
    pause_steps(p, 250);
    con.place(kMouthLeft, kMouthTop, closed_mouth, Placement::Overwrite);
  }
  con.wait_key();
}

}  // namespace morbi
