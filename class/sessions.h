// The class's open games: each began with POST /api/start and is placed at most once. Kept in a
// small file beside the board, so a server started again still places the games already under way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace morbi::classroom {

/// Random bytes from the kernel (getrandom); throws std::runtime_error when it has none to give.
void random_bytes(void* out, std::size_t size);
/// A random lowercase hexadecimal string of `bytes` random bytes.
std::string random_hex(std::size_t bytes);
/// Whether two strings are equal, in a time that depends only on their lengths.
bool same_secret(std::string_view a, std::string_view b);

struct Session {
  std::string clock;         // "HH:MM:SS": the time of day the game starts at
  std::int64_t started = 0;  // seconds since the epoch
  bool placed = false;       // its result is on the board
  bool placing = false;      // a result is being replayed and merged now (not kept in the file)
};

enum class Claim : std::uint8_t { Ok, Unknown, Expired, AlreadyPlaced, Busy };

class Sessions {
 public:
  struct Limits {
    std::size_t max_open = 5000;
    std::int64_t lifetime_s = 4 * 3600;
  };
  /// `file`: where the table is kept (none: in memory only).
  Sessions(std::optional<std::filesystem::path> file, Limits limits);

  /// Reads the file left by an earlier run; expired games are dropped. The detail of a failure, or "".
  std::string load(std::int64_t now);
  /// A new game at a random clock; none when as many are open as the limits allow.
  std::optional<std::pair<std::string, Session>> open(std::int64_t now, std::string& detail,
                                                      const std::optional<std::string>& clock = std::nullopt);
  /// Takes the session for one result: its clock, when it may still be placed and no other
  /// request has it now. Every Ok is followed by finish().
  Claim claim(const std::string& id, std::int64_t now, std::string& clock);
  /// Gives the session back: placed (kept so in the file, after the board holds the result),
  /// or open again. The file's failure, or "".
  std::string finish(const std::string& id, bool placed);
  std::size_t open_count();

  /// The table as its file holds it, one session a line: "ID CLOCK STARTED PLACED".
  static std::string text(const std::map<std::string, Session>& table);
  static std::map<std::string, Session> parse(const std::string& text);

 private:
  std::string save_locked();
  void expire_locked(std::int64_t now);

  std::optional<std::filesystem::path> file_;
  Limits limits_;
  std::mutex mutex_;
  std::map<std::string, Session> table_;
};

}  // namespace morbi::classroom
