/*
 * The setters store what the bar shows and raise changed_, which compose() clears; with captions
 * off, a new caption or count is still stored, ready for cycle() to turn them on.
 */
#include "hosts/sdl/caption_bar_state.h"

#include "hosts/sdl/caption_bar.h"

namespace morbi {

void CaptionBarState::set_caption(const Caption& caption) {
  caption_ = caption;
  if (choice_ != CaptionChoice::Off) changed_ = true;
}

void CaptionBarState::cycle() {
  choice_ = next_caption_choice(choice_);
  changed_ = true;
}

void CaptionBarState::note_waiting(std::size_t waiting) {
  if (waiting == waiting_shown_) return;
  waiting_shown_ = waiting;
  if (choice_ != CaptionChoice::Off) changed_ = true;
}

const RgbImage* CaptionBarState::compose(const TypedAheadWords& words, TypeAhead policy) {
  changed_ = false;
  if (choice_ == CaptionChoice::Off) return nullptr;
  compose_caption_bar(lines_with_typed_ahead(caption_, choice_, waiting_shown_, words, policy), image_);
  // The pointer returned is to this object's own image, overwritten by the next compose().
  return &image_;
}

}  // namespace morbi
