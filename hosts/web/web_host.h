// The game in a browser tab: the picture on a canvas, the tones on the page's AudioContext, the
// keys of the page, and the clock of the page. Built with emscripten; the page's side lives in
// hosts/web/web_host_library.js and web/page.js.
//
// Waits unwind to the browser (emscripten's Asyncify), so a key pause costs the tab nothing.
// While the tab is hidden the game's clock stands still: a run resumes where it was, at its own
// pace, with no burst of frames or tones. The program never ends the page: after its closing
// menu the page says so and a reload starts again.
//
// The current caption goes to the page in both languages, with its kind line; the page shows the
// chosen language as text beneath the canvas, where screen readers read it, and F1 there steps
// through Italian, English and off. The kind tells the page's on-screen keys what the game waits
// for. The palette is the page's choice (its button and F12), read at every picture. While keys
// typed ahead wait in the buffer, the caption's last line says how many.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "console/caption.h"
#include "console/caption_choice.h"
#include "console/host.h"
#include "console/type_ahead.h"
#include "hosts/desktop/folder_files.h"
#include "hosts/kit/frame_change.h"
#include "hosts/kit/host_clock.h"
#include "hosts/kit/render.h"

namespace morbi {

class WebHost : public DesktopHost {
 public:
  /// The files are the page's (`places` in its file system). `clock` ("HH:MM:SS"), when
  /// given, is the time of day the game reads, as in a replay; `palette` the colours the
  /// canvas shows the screen in; `captions` the page's first choice of captions.
  explicit WebHost(platform::FilePlaces places, std::optional<std::string> clock = std::nullopt,
                   Palette palette = Palette::Standard, CaptionChoice captions = CaptionChoice::Off);

  double now_s() override;
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override;
  std::string time_of_day() override;
  std::string timestamp() override;
  /// As on the desktop, in the page's file system, between the page's reading of the stored
  /// folder (under a lock all the page's tabs share) and its storing of the files changed, so
  /// `change` sees the board as the other tabs left it. Storage that refuses the files (full,
  /// or not allowed) makes a failed update; the page's files are then as before it.
  FileUpdate update_data(std::string_view name, const FileChanger& change) override;
  void show_caption(const Caption& caption) override;
  void typed_keys(TypedKeys now) override { typed_keys_ = now; }
  /// The player's exports are offered by the page as downloads (a Blob behind a link), never
  /// stored; the names offered in this tab count as taken, so each download has a name of its own.
  FileUpdate update_export(std::string_view name, const FileChanger& change) override;
  std::string export_location(std::string_view name) override;
  /// What becomes of keys typed while a moment passes, and how the caption says that keys wait.
  void set_type_ahead(TypeAhead choice, TypedAheadWords words);

  /// What is to be done when a file could not be stored: `store_again` (the program's save
  /// once more) is called at the next key pause some seconds after, until storage takes it.
  void on_unstored(std::function<void()> store_again) { store_again_ = std::move(store_again); }
  /// Keys stay in the page's own queue until a wait for a key takes one (true), as the replay
  /// runner hands keys over, rather than in the game's buffer while a moment passes.
  void keep_keys_in_page(bool keep) { keys_in_page_ = keep; }
  /// What is to be done each time the page wakes the game from a sleep of a wait (an answer of
  /// the class server came, say), before the wait goes on.
  void on_wake(std::function<void()> woken) { woken_ = std::move(woken); }
  /// Sleeps until the page's clock reads `until_s` (never, when it is below 0), or the page
  /// wakes the game sooner.
  static void sleep_until(double until_s);

  /// After the program's end: tries again until storage takes what was not stored (the page
  /// says so meanwhile), or there is nothing more to try.
  void keep_storing();

  /// The browser's language ("it-IT", "en"), as the page gives it.
  static std::string page_locale();
  /// The captions and the palette the player last chose on the page, kept in the browser's
  /// storage; nothing when none was chosen (or what is kept is no choice).
  static std::optional<CaptionChoice> remembered_captions();
  static std::optional<Palette> remembered_palette();

 private:
  bool frame_wanted(const Adapter& screen, double t);
  void show(const Adapter& screen, double t);
  void store_again();
  void send_caption();

  std::optional<std::string> clock_;
  Palette palette_ = Palette::Standard;
  RgbImage image_;
  FrameChange frame_;
  std::function<void()> store_again_;
  std::function<void()> woken_;
  bool keys_in_page_ = false;
  bool unstored_ = false;  // a file the program wrote is not in the browser's storage
  double store_again_s_ = 0;
  Caption caption_;
  std::size_t waiting_ = 0;  // keys typed ahead, as the caption says them
  TypeAhead type_ahead_ = TypeAhead::Keep;
  TypedKeys typed_keys_ = TypedKeys::ForNow;
  TypedAheadWords typed_ahead_words_;
  std::set<std::string> downloaded_;  // the exports offered so far
};

}  // namespace morbi
