// The class's games. Starting one writes nothing: the game is a token the server signs (its id,
// its clock, when it began and when it expires), and only the server's key, kept beside the
// board, makes one. Placing a game's result is written once, as one line appended to the
// record of placed games beside the board, so a game is placed at most once across restarts
// and kills; lines are dropped from the record once their game has expired.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/folder_handle.h"

namespace morbi::classroom {

/// Random bytes from OpenSSL's generator; throws std::runtime_error when it has none to give.
void random_bytes(void* out, std::size_t size);
/// A random lowercase hexadecimal string of `bytes` random bytes.
std::string random_hex(std::size_t bytes);
/// Whether two strings are equal, in a time that depends only on their lengths.
bool same_secret(std::string_view a, std::string_view b);

/// The server's signing key: 32 random bytes.
using SessionKey = std::array<unsigned char, 32>;

/// A game as its token tells it.
struct Session {
  std::string id;            // 32 lowercase hexadecimal digits
  std::string clock;         // "HH:MM:SS": the time of day the game starts at
  std::int64_t started = 0;  // seconds since the epoch, on the server's clock
  std::int64_t expires = 0;  // after this second its result is no longer taken
  int game = 1;              // which game of the player's run: play again and another player go on
};

/// The most games one run of the game plays at one clock.
inline constexpr int kMostGamesInARun = 99;

/// "ID.HHMMSS.STARTED.EXPIRES.GAME.MAC": the session's fields and their HMAC-SHA-256 under `key`.
std::string session_token(const SessionKey& key, const Session& session);
/// The session a token stands for, when `key` signed it and its fields are well formed.
std::optional<Session> read_token(const SessionKey& key, std::string_view token);

enum class Claim : std::uint8_t {
  Ok,
  Unknown,        // no token the server signed
  Expired,        // begun longer ago than a game's lifetime
  AlreadyPlaced,  // its result is on the board
  Busy,           // its result is being placed now
  Full,           // as many games placed within a lifetime as the server keeps
};

class Sessions {
 public:
  struct Limits {
    std::int64_t lifetime_s = 4 * 3600;
    // Games placed and not yet expired. A class places a few thousand in a day; each game
    // takes minutes, so this is more than any number of classes place within a lifetime.
    std::size_t max_placed = 1'000'000;
  };
  /// The key and the record are kept beside `board` ("<board>.class-key", "<board>.class-placed");
  /// without a board, in memory only (a key of this run's own). `key`: the key's file instead,
  /// which servers sharing a class share, so any of them takes any game the others started.
  Sessions(std::optional<std::filesystem::path> board, Limits limits,
           std::optional<std::filesystem::path> key = std::nullopt);
  ~Sessions();
  Sessions(const Sessions&) = delete;
  Sessions& operator=(const Sessions&) = delete;

  /// Reads the key (made once, 0600) and the record left by earlier runs, drops the expired
  /// games from it and writes it again without them; a last line cut short by a kill is
  /// dropped, nothing before it. The detail of a failure, or "".
  std::string load(std::int64_t now);
  /// A new game begun `now` at a random clock (or `clock`), as its token.
  std::pair<std::string, Session> open(std::int64_t now, const std::optional<std::string>& clock = std::nullopt);
  /// The next game of the same run as the game of `token` (its clock, the game after it), begun
  /// `now`; none when the token is not one this server signed, or its run has had its most games.
  std::optional<std::pair<std::string, Session>> follow(std::string_view token, std::int64_t now);
  /// Takes the game of `token` for one result: when the server signed it, it has not expired,
  /// it is not placed and no other request has it now. Every Ok is followed by finish().
  Claim claim(std::string_view token, std::int64_t now, Session& session);
  /// Gives the game back: placed (the record's line appended and synced, after the board holds
  /// the result), or open again. The record's failure, or "": a game whose line could not be
  /// written is still kept as placed by this run, so it is not placed twice.
  std::string finish(const Session& session, bool placed, std::int64_t now);
  /// Games placed and not yet expired.
  std::size_t placed_count();
  /// The record's bytes on disk now (its lines, the expired dropped at each rewrite).
  std::size_t record_bytes();

  static std::filesystem::path key_file(const std::filesystem::path& board);
  static std::filesystem::path record_file(const std::filesystem::path& board);

 private:
  void forget_expired_locked(std::int64_t now);
  std::string rewrite_record_locked();
  std::string append_locked(const Session& session);

  std::optional<std::filesystem::path> board_;
  std::optional<std::filesystem::path> key_at_;
  Limits limits_;
  SessionKey key_{};
  std::mutex mutex_;
  std::optional<platform::FolderHandle> folder_;
  int record_fd_ = -1;
  std::size_t record_size_ = 0;                           // bytes, all whole lines
  std::size_t record_lines_ = 0;                          // lines in the file, expired ones included
  std::unordered_map<std::string, std::int64_t> placed_;  // id → expires
  std::multimap<std::int64_t, std::string> by_expiry_;
  std::set<std::string> placing_;  // results being replayed and merged now
};

}  // namespace morbi::classroom
