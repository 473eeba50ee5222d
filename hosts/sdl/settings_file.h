// What the window game remembers between runs: the window's size, full screen, the palette and
// the captions the host key chose last (off, it or en; none remembered until it is pressed), in
// $XDG_CONFIG_HOME/morbilantesca/settings.ini (by default ~/.config/morbilantesca/):
//
//   [window]
//   width = 960
//   height = 792
//   fullscreen = no
//   palette = standard
//   captions = en
//   sound = off
//
//   [game]
//   type-ahead = drop
//   board-reset = never
//
// "sound = off" appears once F10 has turned the sound off. The [game] settings are a teacher's,
// written by hand for a lab's accounts; the game reads them and keeps them as they are.
// A missing file means the defaults. A damaged one (a line that is no setting, a bad value,
// bytes that are no text) is reported in one line on stderr, kept beside it as
// settings.ini.damaged, and the defaults are used; the file is written anew at the end. One
// that is no settings file at all is never read (see load_settings).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "console/look.h"
#include "console/type_ahead.h"

namespace morbi {

struct Settings {
  Look look;                              // [window]; its captions only when captions_chosen
  bool captions_chosen = false;           // false: not chosen with the host key yet
  std::optional<TypeAhead> type_ahead{};  // [game] type-ahead = keep|drop
  std::optional<bool> ask_board_reset{};  // [game] board-reset = ask|never
  /// The captions the host key left last, if it was ever pressed.
  std::optional<CaptionChoice> captions() const {
    return captions_chosen ? std::optional<CaptionChoice>(look.captions) : std::nullopt;
  }
  bool operator==(const Settings&) const = default;
};

/// The settings file's path from $XDG_CONFIG_HOME (used only when absolute) or $HOME; empty
/// when neither gives one.
std::filesystem::path settings_path(std::string_view xdg_config_home, std::string_view home);

/// The settings in a file's text; nullopt when it is damaged, with `problem` saying how.
std::optional<Settings> parse_settings(std::string_view text, std::string& problem);
/// The file's text for the settings.
std::string format_settings(const Settings& settings);

/// Reads the settings at `path` (see above); problems go to `errors` as one line each. A file
/// refused unread (see platform/files.h) that is the player's own and too large is moved aside
/// (platform/aside_copies.h) as settings.ini.damaged-STAMP; any other (a link of another account, a pipe, a device,
/// another account's file) is left as it is, and *save_allowed becomes false: the settings are not to be saved over it.
Settings load_settings(const std::filesystem::path& path, std::ostream& errors, bool* save_allowed = nullptr);
/// Writes the settings at `path`, making its folder; a failure is one line on `errors`.
void save_settings(const std::filesystem::path& path, const Settings& settings, std::ostream& errors);

}  // namespace morbi
