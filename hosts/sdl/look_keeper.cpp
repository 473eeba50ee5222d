/*
 * Carries three states through a run: the remembered settings, the look the window opened with and
 * the look the player leaves. opening() merges the run's choices in, opened() records what the
 * window really got, and save() stores only the differences between the last two. opened() must
 * come before save(), which would otherwise compare with a default Look and take the run's choices
 * for the player's.
 */
#include "hosts/sdl/look_keeper.h"

#include <utility>

#include "hosts/sdl/window_layout.h"

namespace morbi {

Look opening_look(const Settings& remembered, const LookOverrides& run, std::string_view locale) {
  Look look = starting_look(remembered.look, remembered.captions(), run, locale);
  const bool bar = look.captions != CaptionChoice::Off;
  remembered_window_size(bar, look.width, look.height);
  // Applied last, so a scale given for this run overrides the remembered size.
  if (run.scale) scaled_window_size(*run.scale, bar, look.width, look.height);
  return look;
}

Settings settings_as_opened(Settings remembered, const LookOverrides& run, const Look& opened) {
  // A remembered window too large for this desktop was made to fit it, one too small was raised
  // (remembered_window_size); that size is kept.
  if (!run.scale && remembered.look.width > 0 &&
      (opened.width != remembered.look.width || opened.height != remembered.look.height)) {
    remembered.look.width = opened.width;
    remembered.look.height = opened.height;
  }
  return remembered;
}

Settings remembered_after(Settings remembered, const Look& opened, const Look& left) {
  Look& kept = remembered.look;
  // Remembered 960 wide, opened at 1280 by the run's scale and left at 1280: nothing differs, so
  // 960 stays.
  if (left.width != opened.width || left.height != opened.height) {
    kept.width = left.width;
    kept.height = left.height;
    remembered_window_size(left.captions != CaptionChoice::Off, kept.width, kept.height);
  }
  if (left.fullscreen != opened.fullscreen) kept.fullscreen = left.fullscreen;
  if (left.palette != opened.palette) kept.palette = left.palette;
  if (left.captions != opened.captions) {
    kept.captions = left.captions;
    remembered.captions_chosen = true;
  }
  if (left.silenced != opened.silenced) kept.silenced = left.silenced;
  return remembered;
}

// save_allowed_ is declared before remembered_, so its default is in place before load_settings()
// gets its address.
LookKeeper::LookKeeper(std::filesystem::path file, std::ostream& errors)
    : file_(std::move(file)), errors_(errors), remembered_(load_settings(file_, errors, &save_allowed_)) {}

Look LookKeeper::opening(const LookOverrides& run, std::string_view locale) const {
  return opening_look(remembered_, run, locale);
}

void LookKeeper::opened(const LookOverrides& run, const Look& look) {
  remembered_ = settings_as_opened(remembered_, run, look);
  opened_ = look;
}

void LookKeeper::save(const Look& left) const {
  if (save_allowed_) save_settings(file_, remembered_after(remembered_, opened_, left), errors_);
}

}  // namespace morbi
