/*
 * draw() keeps the cursor state it drew and presented() passes that state to change_, so
 * presented() must follow the draw() of the same screen.
 */
#include "hosts/sdl/presented_picture.h"

namespace morbi {

const RgbImage& PresentedPicture::draw(const Adapter& screen, double t, Palette palette) {
  cursor_on_ = change_.cursor_on(screen, t);
  render(screen, cursor_on_, image_, palette);
  return image_;
}

void PresentedPicture::presented(const Adapter& screen, double began_s, double ended_s) {
  change_.shown(screen, cursor_on_);
  last_s_ = ended_s;
  cost_s_ = ended_s - began_s;
  budget_.add(cost_s_, ended_s);
}

}  // namespace morbi
