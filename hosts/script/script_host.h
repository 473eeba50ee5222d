// A machine for tests and tools: a virtual clock that tones and pauses advance, keys from a
// script delivered one per wait for input, frames and tones recorded.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "hosts/desktop/folder_files.h"
#include "hosts/kit/render.h"

namespace morbi {

struct ScriptOptions {
  std::vector<std::string> keys;   // delivered one at each wait for input with an empty buffer
  std::vector<std::string> ahead;  // already in the buffer when the program starts
  std::string clock = "12:00:00";  // what time_of_day reads
  std::string date = "20261222";   // the date part of timestamp()
  // NNNN.png, NNNN.txt (the screen), NNNN.caption.txt (its caption) and tones.txt go here.
  std::optional<std::filesystem::path> out_dir;
  // Moments of virtual time (s) at which the screen is also written, as at-SSSS.SS.png, .txt and
  // .caption.txt: for screens that have no pause of their own, such as the podium.
  std::vector<double> snapshots_s;
  Palette palette = Palette::Standard;  // the colours of the pictures written
  platform::FilePlaces places;          // where the pictures and the leaderboard are
  // Reports are kept for the tests to read; with this they also go to stderr, as the window
  // game writes them (the replay runner).
  bool reports_on_stderr = false;
  // Every tone scheduled kept for tones(), for the tests that listen to a run. Off, a run keeps
  // none (the replay runner and the class server play on for as long as the keys last; each
  // tone goes to tones.txt when there is an out_dir).
  bool keep_tones = false;
  // How long a save waits for the leaderboard's lock held by another game.
  std::chrono::milliseconds lock_wait = kLockWait;
};

/// Thrown at a wait for input when the script has no key left (after the frame is written).
struct ScriptExhausted {};

/// Key-script tokens ("<Enter>", "<F1>", "Mario", …) to keys; throws std::invalid_argument for
/// a token in angle brackets that names no key.
std::vector<std::string> parse_key_script(std::string_view utf8);

/// The 25 text rows as UTF-8, each as wide as the screen (graphics: the characters printed into
/// each cell since the last clear), each followed by "\n".
std::string text_dump(const Adapter& screen);

/// A caption as the script host writes it beside a dump: "kind: …", then "it: …" for each
/// Italian line and "en: …" for each English one, each followed by "\n".
std::string caption_file(const Caption& caption);

class ScriptHost : public DesktopHost {
 public:
  explicit ScriptHost(ScriptOptions options);
  ~ScriptHost() override;

  double now_s() override { return now_s_; }
  void collect_keys(KeyBuffer& keys) override;
  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override;
  void schedule_tone(const ToneEvent& tone) override;
  std::string time_of_day() override { return options_.clock; }
  std::string timestamp() override;

  void report(std::string_view line) override;
  /// With an out_dir, the player's exports go there, beside the dumps; else to the data folder.
  FileUpdate update_export(std::string_view name, const FileChanger& change) override;
  std::string export_location(std::string_view name) override;
  void show_caption(const Caption& caption) override;

  /// The caption the program made current last.
  const Caption& caption() const { return *caption_; }
  void typed_keys(TypedKeys now) override { typed_keys_ = now; }
  /// What the program last said keys typed now are for.
  TypedKeys typed_keys() const { return typed_keys_; }

  /// The lines reported so far, in order.
  const std::vector<std::string>& reports() const { return reports_; }

  /// Every tone scheduled so far, when the options keep them (else none).
  const std::vector<ToneEvent>& tones() const { return tones_; }
  /// Waits for input so far (the number of the last frame written).
  int input_waits() const { return input_waits_; }
  std::size_t keys_left() const { return options_.keys.size() - next_key_; }

  /// Called at every wait for input before a key is delivered, with the wait's number from 1:
  /// tests look at the screen here.
  std::function<void(const Adapter&, int)> on_input_wait;
  /// Called at every wait for time with its deadline, before the clock moves there: the screen
  /// shows so until then (a frame of an animation, such as a step of the pendulum's scene).
  std::function<void(const Adapter&, double)> on_time_wait;

 private:
  void write_frame(const Adapter& screen);
  void write_screen(const Adapter& screen, const std::string& name);

  ScriptOptions options_;
  std::size_t next_key_ = 0;
  std::size_t next_snapshot_ = 0;
  bool ahead_delivered_ = false;
  double now_s_ = 0;
  int input_waits_ = 0;
  std::vector<ToneEvent> tones_;
  std::vector<std::string> reports_;
  std::unique_ptr<Caption> caption_;  // never null
  TypedKeys typed_keys_ = TypedKeys::ForNow;
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, CloseFile> tone_log_;
};

}  // namespace morbi
