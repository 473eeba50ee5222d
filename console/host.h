// The real machine under the console: a window or a script. The console talks to the machine
// only through this small interface, so everything above it runs the same on both hosts.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/adapter.h"

namespace morbi {

/// The keys the console and the program read by their code.
inline constexpr char kEnterKey = '\r';
inline constexpr char kBackspaceKey = '\b';
inline constexpr char kEscapeKey = '\x1b';

/// The type-ahead buffer: keys as the program receives them (one CP437 character, or code 0
/// followed by a scan code for an extended key). It holds 15 keys, as such machines did.
class KeyBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  /// False when the buffer is full and the key was dropped.
  bool push(std::string key) {
    if (keys_.size() >= kCapacity) return false;
    keys_.push_back(std::move(key));
    return true;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  std::string pop() {
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
};

/// Why the program waits: for a key (a key pause, the name entry, a line input) or for time
/// (a tone in the foreground mode, the pace of an animation, a pause).
enum class WaitReason : std::uint8_t { Input, Time };

/// What a key typed now is for, as the program says at each of its moments: for the program
/// itself, which waits or looks for one (a pause, the name entry, the title box whose key skips
/// the march, the lab's runs), or for the pauses after a moment that passes on the clock (the
/// march, a run, the teacher's talk), which such keys answer at once.
enum class TypedKeys : std::uint8_t { ForNow, Ahead };

/// The frequency the tone generator plays as silence.
inline constexpr double kSilentHz = 32767;
/// Tone lengths count ticks of the machine's timer, 18.2 a second.
inline constexpr double kTicksPerSecond = 18.2;

/// One tone on the sound clock; kSilentHz is silence.
struct ToneEvent {
  double start_s = 0;
  double frequency_hz = 0;
  double duration_ticks = 0;
  bool foreground = true;  // MF (waited for) or MB (queued)
};

/// One of the program's files as the host read it.
struct FileRead {
  bool found = false;                // the host has a file of that name
  std::optional<std::string> bytes;  // its contents, when they could be read
  std::string where;                 // the file as the person running the program knows it
  std::string error;                 // why there are no bytes: not found (and where looked), or not read
};

/// Why a file operation failed, in terms every host can give.
enum class FileFault : std::uint8_t {
  None,
  NoSpace,   // the disk or the quota is full
  NoAccess,  // this account may not read or write it
  ReadOnly,  // the disk or the file is write-protected
  LinkLoop,  // its symbolic links lead round in a circle
  NotAFile,  // a folder or a device stands in its place
  NameTooLong,
  NoFolder,    // the folder it should be in does not exist
  UnsafeLink,  // a link or hard link another account may have planted
  TooLarge,    // larger than any such file can be
  Busy,        // another game holds its lock and did not let go in time: nothing written
  Other,
};

/// A copy of a data file's current contents, set aside beside it before it is written:
/// "<file>.<kind>-<stamp>", with "-1", "-2", … when that name is taken.
struct AsideCopy {
  std::string kind;   // "bad", "before-reset"
  std::string stamp;  // "YYYYMMDD-HHMMSS"
  bool once = false;  // no copy when the newest one of this kind holds the same bytes
};

/// What the program makes of a data file, given its contents (none when there is no file).
struct FileChange {
  std::optional<std::string> bytes;  // the new contents; none leaves the file as it is
  std::optional<AsideCopy> copy;     // made first; when it fails, the file is not written
};
using FileChanger = std::function<FileChange(const std::optional<std::string>& current)>;

/// Why a data file was rewritten where it is rather than replaced by a new file.
enum class InPlaceWhy : std::uint8_t {
  HardLinked,     // a new file would leave its other names with the old contents
  OthersFile,     // another account's: a new file would be this player's, so its owner is kept
  OthersGroup,    // of a group the player is not in: a new file could not have it
  FolderRefuses,  // its folder takes no new file or no rename
};

/// How an update of a data file went.
struct FileUpdate {
  bool ok = true;
  FileFault fault = FileFault::None;
  std::string detail;        // when not ok: what failed and why, as one line for the log
  bool existed = false;      // the file was there and was read
  bool written = false;      // new contents are on disk
  bool lock_missed = false;  // the disk takes no locks; written without one
  bool in_place = false;     // rewritten in place, for the reason in in_place_why
  InPlaceWhy in_place_why = InPlaceWhy::FolderRefuses;
  std::string copy;  // the copy set aside, or the identical one already there
  bool copy_made = false;
  bool downloaded = false;  // an export offered to the player as a download, kept in no folder
};

/// Results the program could not save, kept in a file of the player's own until a game saves them.
struct KeptResults {
  std::string where;  // the file, as the person running the program knows it
  std::string bytes;  // records of the data file's kind
};

/// What the program waits for and why, as the player reads it beside the picture (console/caption.h).
struct Caption;

class Host {
 public:
  Host() = default;
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  virtual ~Host() = default;

  /// Seconds on the sound clock since the program started (virtual time on the script host).
  virtual double now_s() = 0;

  /// Moves the keys typed so far into the buffer; never blocks. A lone poll of the program
  /// calls this, so the script host delivers nothing here.
  virtual void collect_keys(KeyBuffer& keys) = 0;

  /// Blocks until the clock reaches deadline_s, or for WaitReason::Input until a key is in the
  /// buffer (the deadline is then a hint for cursor blinking and may be infinite). Shows the
  /// adapter if it changed. Throws ProgramEnd when the user closes the program.
  virtual void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) = 0;

  /// Puts a tone on the sound clock's schedule. Tones never overlap: the console starts each
  /// one at or after the end of the previous.
  virtual void schedule_tone(const ToneEvent& tone) = 0;

  /// The clock as "HH:MM:SS".
  virtual std::string time_of_day() = 0;

  /// The local date and time as "YYYYMMDD-HHMMSS", for names of files set aside.
  virtual std::string timestamp() = 0;

  /// A picture or sprite file of the program ("tavorin", "BAN1"), from wherever the host keeps
  /// them; never throws.
  virtual FileRead read_picture(std::string_view name) = 0;

  /// Reads the program's data file of that name (the leaderboard) and writes what `change`
  /// makes of it, as one step that no other game sharing the file can come between: under a
  /// lock (never written without it), following only the symbolic links no other account can
  /// have planted, keeping the file's owner and permissions, never leaving it half-written. `change` may be called more
  /// than once (when another game created the file meanwhile) and is not called when the file cannot be read.
  virtual FileUpdate update_data(std::string_view name, const FileChanger& change) = 0;
  /// The data file as the person running the program knows it (a path), for messages.
  virtual std::string data_location(std::string_view name) = 0;
  /// A file the player takes elsewhere (the lab's runs as CSV), written as update_data writes a
  /// data file unless the host puts such files apart (the replay runner beside its dumps, the
  /// page as a download); where it went, as export_location says.
  virtual FileUpdate update_export(std::string_view name, const FileChanger& change) {
    return update_data(name, change);
  }
  virtual std::string export_location(std::string_view name) { return data_location(name); }
  /// Whether anyone sees the graphics screen's pixels. A host that shows none (the class
  /// server's replay of a key record) says no, and the console then paints none: the text, the
  /// cursor, the colours and each drawing's last point move as ever.
  virtual bool shows_pixels() const { return true; }

  /// Keeps `bytes` (results that could not be saved in the data file `name`) in a new file of
  /// the player's own, where no other account reads it, as "<name>.unsaved-<stamp>"; where it
  /// is, or "" with the reason in *why when the host has no such place.
  virtual std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                                   std::string* why) {
    (void)name, (void)stamp, (void)bytes;
    if (why) *why = "this host keeps no files of the player's own";
    return {};
  }
  /// The results kept so by earlier games for the data file `name`.
  virtual std::vector<KeptResults> kept_unsaved(std::string_view name) {
    (void)name;
    return {};
  }
  /// Removes a file of kept results once they are saved.
  virtual void forget_kept(const std::string& where) { (void)where; }
  /// Whether the tones scheduled now are heard: false when there is no sound device, or the
  /// player has switched the sound off. The tones keep their time either way.
  virtual bool sound_heard() { return true; }

  /// One line for the person running the program, about its files (a damaged leaderboard, a
  /// save that failed). A desktop host writes it to stderr; the script host also keeps it.
  virtual void report(std::string_view line) = 0;

  /// The caption changed (the console calls this only when it did). A host without a caption
  /// bar ignores it.
  virtual void show_caption(const Caption& caption) { (void)caption; }

  /// What keys typed from now on are for (the console calls this only when it changed; until
  /// then they are for the program). A host that never drops a typed key ignores it.
  virtual void typed_keys(TypedKeys now) { (void)now; }
};

/// Thrown to end the program from anywhere: the closing menu's end, the window closed, Ctrl+C.
/// main() catches it and returns its status.
struct ProgramEnd {
  int status = 0;
};

}  // namespace morbi
