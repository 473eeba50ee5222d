// The real machine: the game in a desktop window, with sound and the keyboard. This header
// needs no SDL, so the game's main() stays free of it.
//
// Closing the window or Ctrl+C in the terminal ends the program from any screen (ProgramEnd
// with status 0). Alt+Enter and F11 switch full screen, F12 the palette, F1 the captions
// (Italian, English, off), F10 the sound off and on; they never reach the program. Esc reaches
// the program and leaves full screen as it is.
//
// With captions on, the current caption's lines in the chosen language show in a bar below the
// picture (console/sdl/caption_bar.h); the picture keeps its size and its pixels. While keys
// typed ahead wait in the buffer, the bar's last line says how many (console/type_ahead.h).
//
// For measuring, MORBI_TONE_LOG=path makes the host write one line per scheduled tone:
// "<clock s> <start s> <Hz> <ticks> <MF|MB>", the clock read when the tone was scheduled;
// "# started <start s> <sounded s> <Hz>" when a tone's first sample was rendered (its time on the
// sound clock), and "# sound device closed <clock s>" / "# sound device opened <clock s> in <s>"
// when silence closed the device and a key or a tone opened it again.
// MORBI_FRAME_LOG=path writes "# renderer <SDL's name for it, or surface>", "# wake-ups
// prompt|ordinary" (whether the system granted prompt wake-ups, prompt_wakeups.h), then
// "# startup <stage> <wall s>" for the end of each stage of the start-up (loaded: the program
// and its libraries, before main(); main: the host begins; video: connected to the desktop;
// window: the window open; sound: the sound device open; host: ready), then one line per
// picture presented in the window: "<clock s> <wall s> <cost s> <rows>": the clock and the
// wall-clock time (seconds since 1970, to the microsecond, comparable with the shell's
// $EPOCHREALTIME) when the present returned, how long the frame took to render, scale and
// present, and how many of the window's rows it drew (all of them with an SDL renderer);
// "# late wait <deadline s> <clock s>" records a timed wait that returned more than 0.2 ms
// after its deadline.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "console/caption_choice.h"
#include "console/desktop/folder_files.h"
#include "console/host.h"
#include "console/render.h"
#include "console/type_ahead.h"

namespace morbi {

/// The window as it opens or as the player leaves it. A size of 0 × 0 is the default size for
/// the desktop; a larger size than the desktop's is made to fit.
struct WindowLook {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  Palette palette = Palette::Standard;
  CaptionChoice captions = CaptionChoice::Off;
  bool silenced = false;  // the sound turned off with F10 (the device stays open)
};

struct SdlHostChoices {
  WindowLook look;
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
  explicit SdlHost(FilePlaces places, const SdlHostChoices& choices = {});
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

  /// The window's size (when not full screen), full screen, palette, captions and sound as they
  /// are now.
  WindowLook look() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace morbi
