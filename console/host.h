// The real machine under the console: a window or a script. The console talks to the machine
// only through this small interface, so everything above it runs the same on both hosts.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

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

  /// The program's data file of that name (the leaderboard): not found when there is none yet.
  virtual FileRead read_data(std::string_view name) = 0;
  /// The data file as the person running the program knows it (a path), for messages.
  virtual std::string data_location(std::string_view name) = 0;
  /// Replaces the data file with the bytes as one step: the old file stays whole when anything
  /// fails (the reason in *error).
  virtual bool replace_data(std::string_view name, std::string_view bytes, std::string* error) = 0;
  /// Keeps the bytes as a copy beside the data file, under a name no file has yet
  /// ("<name>.bad-<stamp>", then "-1", "-2", …); the copy's location, or nothing with the reason.
  virtual std::optional<std::string> copy_data_aside(std::string_view name, std::string_view stamp,
                                                     std::string_view bytes, std::string* error) = 0;

  /// One line for the person running the program, about its files (a damaged leaderboard, a
  /// save that failed). A desktop host writes it to stderr; the script host also keeps it.
  virtual void report(std::string_view line) = 0;
};

/// Thrown to end the program from anywhere: the closing menu's end, the window closed, Ctrl+C.
/// main() catches it and returns its status.
struct ProgramEnd {
  int status = 0;
};

}  // namespace morbi
