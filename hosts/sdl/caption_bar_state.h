// What the window's caption bar shows and whether it must be shown again: the captions' choice
// (F1 steps through it), the program's current caption, how many keys typed ahead the bar says
// wait, and the bar's image. No SDL here: the window asks it at each frame, and it is tested on
// its own.
#pragma once

#include <cstddef>

#include "console/caption.h"
#include "console/caption_choice.h"
#include "console/type_ahead.h"
#include "hosts/kit/render.h"

namespace morbi {

class CaptionBarState {
 public:
  explicit CaptionBarState(CaptionChoice choice) : choice_(choice) {}

  CaptionChoice choice() const { return choice_; }
  const Caption& caption() const { return caption_; }
  /// Whether the bar is to be composed and shown at the next frame (it is at the first).
  bool changed() const { return changed_; }

  /// The program's current caption. Without captions it asks for no frame: the window shows
  /// just what it would without.
  void set_caption(const Caption& caption);
  /// The next choice: Italian, English, off, Italian again.
  void cycle();
  /// How many keys wait in the buffer, as the bar is to say it; only a new number while captions
  /// are on asks for the bar again.
  void note_waiting(std::size_t waiting);
  /// The bar of the current caption in the chosen language, with the keys waiting said in
  /// `words` (and, under Drop, that keys typed now are dropped); none when captions are off.
  /// Either way the bar is then as shown.
  const RgbImage* compose(const TypedAheadWords& words, TypeAhead policy);

 private:
  CaptionChoice choice_;
  Caption caption_;
  std::size_t waiting_shown_ = 0;
  RgbImage image_;
  bool changed_ = true;
};

}  // namespace morbi
