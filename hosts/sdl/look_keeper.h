// The window's look from one run to the next: read from the settings file, with the run's own
// choices over it as the window opens, and written back at the end with what the player changed
// while it was open (F11, F12, F1, F10, a new size). A choice of the command line holds for its
// own run only. The merging is pure, so the tests and the window share it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "console/look.h"
#include "console/type_ahead.h"
#include "hosts/sdl/settings_file.h"

namespace morbi {

/// The look the window opens with: the remembered one with the run's choices over it. The
/// captions: the run's --captions, else F1's last choice, else --lang, else the locale's.
Look opening_look(const Settings& remembered, const LookOverrides& run, std::string_view locale);

/// The settings as the window opened: a remembered size the desktop changed (too large for it,
/// made to fit) is kept as it opened, unless the run chose a size of its own.
Settings settings_as_opened(Settings remembered, const LookOverrides& run, const Look& opened);

/// What is remembered for the next run: the settings as they were, changed only where the look
/// the player left differs from the one the window opened with.
Settings remembered_after(Settings remembered, const Look& opened, const Look& left);

/// The owner of the window's choices in a run: it loads them, merges the run's over them and
/// saves what the player changed.
class LookKeeper {
 public:
  /// Reads the settings at `file` (none: the defaults, nothing saved); a problem is one line on
  /// `errors`.
  LookKeeper(std::filesystem::path file, std::ostream& errors);

  /// The look the window is to open with.
  Look opening(const LookOverrides& run, std::string_view locale) const;
  /// The window as it opened; from here on a change of the player's is remembered.
  void opened(const LookOverrides& run, const Look& look);
  /// Saves the settings with the look the player leaves, unless the file in their place is not
  /// one to save over.
  void save(const Look& left) const;

  /// The teacher's [game] settings, kept as they are.
  std::optional<TypeAhead> type_ahead() const { return remembered_.type_ahead; }
  std::optional<bool> ask_board_reset() const { return remembered_.ask_board_reset; }

 private:
  std::filesystem::path file_;
  std::ostream& errors_;
  bool save_allowed_ = true;
  Settings remembered_;
  Look opened_;
};

}  // namespace morbi
