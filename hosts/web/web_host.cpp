#include "hosts/web/web_host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/look.h"
#include "console/music_string.h"
#include "hosts/kit/host_clock.h"
#include "hosts/kit/monitor_shape.h"
#include "hosts/kit/tone_shape.h"
#include "hosts/web/web_keys.h"

// The page's side (hosts/web/web_host_library.js).
extern "C" {
void morbi_page_start(double amplitude, double ramp_s, double highest_hz, double silent_hz, double relatch_s,
                      double blip_hz, double blip_s, double blip_amplitude, int across, int down,
                      const char* caption_cycle, const char* language, const char* key_table);
double morbi_page_now_ms();
int morbi_page_next_key(int room, char* name, int size);  // -1 for a named key, its name in `name`
void morbi_page_show(const std::uint8_t* rgb, int width, int height);
void morbi_page_sleep(double wake_ms, int for_input);  // unwinds to the browser until woken
void morbi_page_tone(double start_s, double hz, double seconds);
void morbi_page_blip();
void morbi_page_begin_update(const char* path);  // unwinds to the browser until read
int morbi_page_end_update(int changed);          // unwinds until stored; a PageStore
void morbi_page_update_why(char* buffer, int size);
void morbi_page_download(const char* name, const char* bytes, int size);
void morbi_page_captions(const char* choice);                                         // "off", "it" or "en"
void morbi_page_caption(const char* kind, const char* italian, const char* english);  // lines joined by "\n"
void morbi_page_locale(char* buffer, int size);
void morbi_page_setting(const char* name, char* buffer, int size);  // "" when none is kept
void morbi_page_palette_chosen(int bright);
int morbi_page_palette();  // 1 for bright
}

namespace morbi {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How the page's storage took an update's files (web/page_board_store.js).
enum PageStore : int { kStored = 0, kStoreAgain = 1, kStorageFull = 2, kStorageRefused = 3 };
// Another tab that wrote between the reading and the storing makes the update start again; so
// many times in a row means tabs that never stop writing.
constexpr int kStoreAttempts = 20;
// A file the storage refused is tried again this long after, at a key pause.
constexpr double kStoreAgainS = 5.0;

// The captions' choices in the order the page's captions key steps through them, from Italian:
// "it en off".
std::string caption_cycle() {
  std::string cycle;
  CaptionChoice choice = CaptionChoice::Italian;
  do {
    cycle += (cycle.empty() ? "" : " ") + std::string(caption_choice_name(choice));
    choice = next_caption_choice(choice);
  } while (choice != CaptionChoice::Italian);
  return cycle;
}

// Tells the page, before anything is shown or sounded, what the game's hosts share: the voice,
// the monitor's shape and the captions' cycle; the language the game reads in the browser's
// locale, for the page's own lines while captions are off; and the keys it reads by their names.
void start_page(const std::string& locale) {
  namespace shape = tone_shape;
  const std::string language(caption_choice_name(language_of_locale(locale)));
  morbi_page_start(shape::kAmplitude, shape::kRampSeconds, shape::kHighestHz, kSilentHz, shape::kRelatchSeconds,
                   shape::kBlipHz, shape::kBlipSeconds, shape::kBlipAmplitude, monitor_shape::kAcross,
                   monitor_shape::kDown, caption_cycle().c_str(), language.c_str(), page_key_table().c_str());
}

}  // namespace

// One page holds the page's files: no other game can hold their lock, so none is waited for.
WebHost::WebHost(platform::FilePlaces places, std::optional<std::string> clock, Palette palette, CaptionChoice captions)
    : DesktopHost(std::move(places), std::chrono::milliseconds(0)), clock_(std::move(clock)), palette_(palette) {
  start_page(page_locale());
  morbi_page_captions(std::string(caption_choice_name(captions)).c_str());
  morbi_page_palette_chosen(palette == Palette::Bright ? 1 : 0);
}

std::string WebHost::page_locale() {
  char buffer[64] = {};
  morbi_page_locale(buffer, sizeof buffer);
  return buffer;
}

namespace {

std::string page_setting(const char* name) {
  char buffer[16] = {};
  morbi_page_setting(name, buffer, sizeof buffer);
  return buffer;
}

Palette page_palette() { return morbi_page_palette() == 1 ? Palette::Bright : Palette::Standard; }

}  // namespace

std::optional<CaptionChoice> WebHost::remembered_captions() { return caption_choice_named(page_setting("captions")); }

std::optional<Palette> WebHost::remembered_palette() { return palette_named(page_setting("palette")); }

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

void WebHost::show_caption(const Caption& caption) {
  caption_ = caption;
  send_caption();
}

void WebHost::set_type_ahead(TypeAhead choice, TypedAheadWords words) {
  type_ahead_ = choice;
  typed_ahead_words_ = std::move(words);
}

void WebHost::send_caption() {
  const auto lines = [this](CaptionChoice language) {
    return joined(lines_with_typed_ahead(caption_, language, waiting_, typed_ahead_words_, type_ahead_));
  };
  morbi_page_caption(caption_.kind.c_str(), lines(CaptionChoice::Italian).c_str(),
                     lines(CaptionChoice::English).c_str());
}

double WebHost::now_s() { return morbi_page_now_ms() / 1000.0; }

void WebHost::collect_keys(KeyBuffer& keys) {
  for (;;) {
    if (keys_in_page_ && !keys.empty()) break;  // one at a time: the rest wait in the page's queue
    const int room = static_cast<int>(KeyBuffer::kCapacity - keys.size());
    char name[16] = {};
    const int code = morbi_page_next_key(room, name, sizeof name);
    if (code == 0) break;
    const std::optional<std::string> key = code < 0 ? key_from_page_name(name) : key_from_page(code);
    // A typed key that finds the buffer full is dropped with a blip, as the old keyboard did
    // (and one typed while a moment passes, when the teacher chose so); pasted keys are only
    // handed over while there is room.
    if (key && (drops_typed_key(type_ahead_, typed_keys_) || !keys.push(*key))) morbi_page_blip();
  }
}

bool WebHost::frame_wanted(const Adapter& screen, double t) {
  return page_palette() != palette_ || frame_.wanted(screen, t);
}

void WebHost::show(const Adapter& screen, double t) {
  const bool cursor_on = frame_.cursor_on(screen, t);
  palette_ = page_palette();
  render(screen, cursor_on, image_, palette_);
  morbi_page_show(image_.rgb.data(), image_.width, image_.height);
  frame_.shown(screen, cursor_on);
}

void WebHost::wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) {
  const bool timed = reason == WaitReason::Time;
  for (;;) {
    if (!timed || !keys_in_page_) collect_keys(keys);
    // The caption says how many keys wait while the program is busy with something else; at a
    // wait for keys none is waiting (the program is about to take them).
    if (const std::size_t waiting = timed ? keys.size() : 0; waiting != waiting_) {
      waiting_ = waiting;
      send_caption();
    }
    const double t = now_s();
    if (frame_wanted(screen, t)) show(screen, t);
    if (!timed && !keys.empty()) return;
    if (timed && t >= deadline_s) return;
    // Only at a key pause: storing takes the browser some milliseconds, which a run's
    // displays have no room for.
    if (!timed && unstored_ && t >= store_again_s_) {
      store_again();
      continue;
    }
    double wake = timed ? deadline_s : kInfinity;
    if (frame_.blinks(screen)) wake = std::min(wake, Blink::next(t));
    if (!timed && unstored_) wake = std::min(wake, store_again_s_);
    morbi_page_sleep(std::isfinite(wake) ? wake * 1000.0 : -1.0, timed ? 0 : 1);
    if (woken_) woken_();
  }
}

void WebHost::sleep_until(double until_s) { morbi_page_sleep(until_s * 1000.0, 0); }

void WebHost::schedule_tone(const ToneEvent& tone) {
  morbi_page_tone(tone.start_s, tone.frequency_hz, tone.duration_ticks / kTicksPerSecond);
}

std::string WebHost::time_of_day() { return clock_ ? *clock_ : local_time("%H:%M:%S"); }

FileUpdate WebHost::update_data(std::string_view name, const FileChanger& change) {
  const std::string path = data_location(name);
  for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
    morbi_page_begin_update(path.c_str());
    FileUpdate update = DesktopHost::update_data(name, change);
    const bool changed = update.written || update.copy_made;
    const int stored = morbi_page_end_update(changed ? 1 : 0);
    if (stored == kStoreAgain) continue;
    if (stored == kStored) {
      if (update.written) unstored_ = false;
      return update;
    }
    char why[160] = {};
    morbi_page_update_why(why, sizeof why);
    update.ok = false;
    update.fault = stored == kStorageFull ? FileFault::NoSpace : FileFault::NoAccess;
    update.detail = "the browser's storage did not take " + path + " (" + why + ")";
    update.written = false;
    update.copy.clear();
    update.copy_made = false;
    if (changed) {
      unstored_ = true;
      store_again_s_ = now_s() + kStoreAgainS;
    }
    return update;
  }
  FileUpdate busy;
  busy.ok = false;
  busy.fault = FileFault::Other;
  busy.detail = "other tabs of the page kept writing " + path;
  return busy;
}

FileUpdate WebHost::update_export(std::string_view name, const FileChanger& change) {
  FileUpdate update;
  const std::string file(name);
  update.existed = downloaded_.count(file) > 0;
  const FileChange wanted = change(update.existed ? std::optional<std::string>(std::string()) : std::nullopt);
  if (!wanted.bytes) return update;
  morbi_page_download(file.c_str(), wanted.bytes->data(), static_cast<int>(wanted.bytes->size()));
  downloaded_.insert(file);
  update.written = true;
  update.downloaded = true;
  return update;
}

std::string WebHost::export_location(std::string_view name) {
  return "the browser's downloads, as " + std::string(name);
}

void WebHost::store_again() {
  unstored_ = false;  // the save sets it again when storage still refuses
  if (store_again_) store_again_();
}

void WebHost::keep_storing() {
  while (unstored_ && store_again_) {
    morbi_page_sleep(store_again_s_ * 1000.0, 0);
    store_again();
  }
}

std::string WebHost::timestamp() { return local_time("%Y%m%d-%H%M%S"); }

}  // namespace morbi
