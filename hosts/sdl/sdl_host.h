// The real machine: the game in a desktop window, with sound and the keyboard. This header
// needs no SDL, so the game's main() stays free of it.
//
// Closing the window or Ctrl+C in the terminal ends the program from any screen (ProgramEnd
// with status 0). Alt+Enter and F11 switch full screen, F12 the palette, F1 the captions
// (Italian, English, off), F10 the sound off and on; they never reach the program. Esc reaches
// the program and leaves full screen as it is.
//
// With captions on, the current caption's lines in the chosen language show in a bar below the
// picture (hosts/sdl/caption_bar.h); the picture keeps its size and its pixels. While keys
// typed ahead wait in the buffer, the bar's last line says how many (console/type_ahead.h).
//
// For measuring, MORBI_TONE_LOG and MORBI_FRAME_LOG name logs of the tones and the frames
// (docs/logs.md).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/host.h"
#include "console/look.h"
#include "console/type_ahead.h"
#include "hosts/desktop/folder_files.h"

namespace morbi {

/// How the window opens. Its look's size of 0 × 0 is the default size for the desktop; a
/// larger size than the desktop's is made to fit.
struct SdlHostChoices {
  Look look;
  bool muted = false;                // no sound device at all, the same timing
  std::optional<std::string> clock;  // what time_of_day reads instead of the wall clock
  TypeAhead type_ahead = TypeAhead::Keep;
  TypedAheadWords typed_ahead_words;  // how the bar says that keys wait
};

/// The desktop's language as a locale name ("it_IT.UTF-8", "en_US"): LC_ALL, LC_MESSAGES or
/// LANG, the first one set, where programs take it from the environment; else the first of the
/// user's preferred locales the system gives (Windows, macOS); empty when nothing says.
std::string desktop_locale();

class SdlHost : public DesktopHost {
 public:
  /// Opens the window and the sound device; throws std::runtime_error with a message for the
  /// player when no window can be opened. A missing sound device is reported on stderr and
  /// the game plays silently. The program's files are looked for in `places`.
  explicit SdlHost(platform::FilePlaces places, const SdlHostChoices& choices = {});
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  double now_s() override;
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override;
  std::string time_of_day() override;
  std::string timestamp() override;
  void show_caption(const Caption& caption) override;
  void typed_keys(TypedKeys now) override;
  bool sound_heard() override;

  /// The window's size (when not full screen), full screen, palette, captions and sound as they
  /// are now.
  Look look() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morbi
