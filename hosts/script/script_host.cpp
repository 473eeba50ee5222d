/*
 * Runs the program without a person or a real clock. Time moves only in wait: a wait for time
 * jumps to its deadline, a wait for input leaves the clock alone and hands over the next scripted
 * key if the buffer is empty. Along the way the screen, its caption and the tones are written to
 * the output folder when there is one. A run ends by the ScriptExhausted thrown once a wait for
 * input finds neither a waiting key nor a scripted one.
 */
#include "hosts/script/script_host.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "console/caption.h"
#include "hosts/desktop/desktop_files.h"
#include "hosts/kit/render.h"
#include "hosts/script/png_file.h"

namespace morbi {

// The base class is built first and reads options before it is moved into options_. The folder has
// to exist before the tone log can be opened in it.
ScriptHost::ScriptHost(ScriptOptions options)
    : DesktopHost(options.places, options.lock_wait),
      options_(std::move(options)),
      caption_(std::make_unique<Caption>()) {
  if (options_.out_dir) {
    std::filesystem::create_directories(*options_.out_dir);
    const std::filesystem::path log = *options_.out_dir / "tones.txt";
    tone_log_.reset(std::fopen(log.c_str(), "w"));
    if (!tone_log_) throw std::runtime_error("cannot create " + log.string());
  }
}

ScriptHost::~ScriptHost() = default;

void ScriptHost::show_caption(const Caption& caption) { *caption_ = caption; }

void ScriptHost::report(std::string_view line) {
  reports_.emplace_back(line);
  if (options_.reports_on_stderr) report_on_stderr(line);
}

FileUpdate ScriptHost::update_export(std::string_view name, const FileChanger& change) {
  if (!options_.out_dir) return DesktopHost::update_export(name, change);
  std::filesystem::create_directories(*options_.out_dir);
  return update_desktop_file(*options_.out_dir / std::filesystem::path(name), change, options_.lock_wait);
}

std::string ScriptHost::export_location(std::string_view name) {
  if (!options_.out_dir) return DesktopHost::export_location(name);
  return (*options_.out_dir / std::filesystem::path(name)).string();
}

// The keys typed ahead are in the buffer from the start: whichever comes first, a poll or a
// wait, finds them there.
void ScriptHost::collect_keys(KeyBuffer& keys) {
  // Both a poll and every wait come through here, so the flag keeps these keys from being pushed
  // twice.
  if (ahead_delivered_) return;
  ahead_delivered_ = true;
  for (const std::string& key : options_.ahead) keys.push(key);
}

void ScriptHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  collect_keys(keys);
  if (reason == WaitReason::Time) {
    // The clock would jump to the deadline, and from infinity no later wait could move it on.
    if (!std::isfinite(deadline_s)) throw std::logic_error("a wait for time without an end");
    if (on_time_wait) on_time_wait(screen, deadline_s);
    // The screen stays as it is until the deadline: snapshots that fall in between show it.
    while (options_.out_dir && next_snapshot_ < options_.snapshots_s.size() &&
           options_.snapshots_s[next_snapshot_] < deadline_s) {
      char name[32];
      // The index moves on here, so each moment is written once. The list must be in rising order,
      // since the loop stops at the first moment not yet due. A moment of 3.5 gives at-0003.50;
      // one equal to the deadline is left for the next wait for time.
      std::snprintf(name, sizeof name, "at-%07.2f", options_.snapshots_s[next_snapshot_++]);
      write_screen(screen, name);
    }
    // A deadline already past leaves the clock where it is, so time never runs backwards.
    now_s_ = std::max(now_s_, deadline_s);
    return;
  }
  // Counted before the frame is written, so the first frame is 0001 and the hook gets the same
  // number.
  ++input_waits_;
  if (options_.out_dir) write_frame(screen);
  if (on_input_wait) on_input_wait(screen, input_waits_);
  // Keys already waiting serve this wait, and the script's next key is saved for a later one.
  if (!keys.empty()) return;
  if (next_key_ >= options_.keys.size()) throw ScriptExhausted{};
  keys.push(options_.keys[next_key_++]);
}

namespace {

void write_text(const std::filesystem::path& path, const std::string& contents) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot create " + path.string());
  const bool ok = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  // The close comes first in the test so that the file is closed even after a short write. It also
  // reports buffered data that could not be written out.
  if (std::fclose(file) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::string caption_file(const Caption& caption) {
  std::string out = "kind: " + caption.kind + "\n";
  for (const std::string& line : caption.italian) out += "it: " + line + "\n";
  for (const std::string& line : caption.english) out += "en: " + line + "\n";
  return out;
}

void ScriptHost::write_frame(const Adapter& screen) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", input_waits_);
  write_screen(screen, name);
}

void ScriptHost::write_screen(const Adapter& screen, const std::string& name) {
  RgbImage image;
  // The cursor is always drawn in its on phase, so pictures do not depend on the moment they are
  // taken.
  render(screen, true, image, options_.palette);
  const std::filesystem::path base = *options_.out_dir / name;
  write_png(image, (base.string() + ".png").c_str());
  write_text(base.string() + ".txt", text_dump(screen));
  write_text(base.string() + ".caption.txt", caption_file(*caption_));
}

void ScriptHost::schedule_tone(const ToneEvent& tone) {
  if (options_.keep_tones) tones_.push_back(tone);
  if (!tone_log_) return;
  const double hz = tone.frequency_hz;
  // Whole frequencies are logged without decimals, 440 as "440" and 440.5 as "440.50".
  if (hz == std::round(hz))
    std::fprintf(tone_log_.get(), "%.4f %d %.3f %s\n", tone.start_s, static_cast<int>(hz), tone.duration_ticks,
                 tone.foreground ? "MF" : "MB");
  else
    std::fprintf(tone_log_.get(), "%.4f %.2f %.3f %s\n", tone.start_s, hz, tone.duration_ticks,
                 tone.foreground ? "MF" : "MB");
}

std::string ScriptHost::timestamp() {
  std::string digits;
  // Keeps only the digits of the fixed clock: the default options give 20261222-120000 at every
  // call.
  for (char c : options_.clock)
    if (c >= '0' && c <= '9') digits += c;
  return options_.date + "-" + digits;
}

}  // namespace morbi
