/*
 * Issues games as signed tokens and decides which of them may have a result placed. open and
 * follow build a Session and sign it; claim reads the token back, checks it against the placed
 * games and marks its id in placing_; finish removes that mark and, for a placed game, enters it
 * in the tables and the record. With a board or a key file, load has to come before the first
 * token, since it replaces the constructor's key and opens the record finish appends to. placed_
 * and by_expiry_ hold the same games, one for lookup by id, one in order of expiry, and change
 * together under mutex_.
 */
#include "class/sessions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include "class/private_file.h"

namespace morbi::classroom {
namespace fs = std::filesystem;

namespace {

constexpr char kDigits[] = "0123456789abcdef";
// The record's lines are "ID EXPIRES\n"; a record far larger than its games need is rewritten.
constexpr std::size_t kLargestRecordLine = 64;
// What the MAC covers begins with this, so no other signature of the key could pass for a game.
constexpr std::string_view kTokenKind = "morbilantesca class game 1\n";

// Two digits a byte, high half first: the byte 167 becomes "a7". Letters are lowercase, the only
// form is_hex accepts and hex_value can turn back.
std::string hex_of(const unsigned char* bytes, std::size_t count) {
  std::string hex;
  hex.reserve(count * 2);
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

bool is_hex(std::string_view text, std::size_t size) {
  if (text.size() != size) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Only for characters is_hex has passed: digits sort before letters, so one comparison separates
// them, and 'a' gives 10.
int hex_value(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// A decimal count of seconds: digits only, no sign, at most 12 of them.
std::optional<std::int64_t> seconds_of(std::string_view text) {
  // Twelve digits reach at most 999999999999, so the sum below cannot overflow 64 bits. An empty
  // field is refused rather than read as 0.
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "HHMMSS" of a real time of day as "HH:MM:SS".
std::optional<std::string> clock_of(std::string_view digits) {
  // "235959" gives "23:59:59", while "240000" is refused for its hour.
  if (digits.size() != 6) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  const int h = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int m = (digits[2] - '0') * 10 + (digits[3] - '0');
  const int s = (digits[4] - '0') * 10 + (digits[5] - '0');
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return std::string(digits.substr(0, 2)) + ":" + std::string(digits.substr(2, 2)) + ":" +
         std::string(digits.substr(4, 2));
}

// The text the MAC covers, and the token up to its last dot. The clock loses its colons here and
// clock_of puts them back, so the two must change together.
std::string signed_part(const Session& s) {
  std::string clock = s.clock;
  std::erase(clock, ':');
  return s.id + "." + clock + "." + std::to_string(s.started) + "." + std::to_string(s.expires) + "." +
         std::to_string(s.game);
}

std::string mac_of(const SessionKey& key, const std::string& part) {
  // session_token and read_token both come through here, so the prefix is part of each signature
  // without being sent in the token.
  const std::string message = std::string(kTokenKind) + part;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size))
    throw std::runtime_error("the session's signature could not be computed");
  // SHA-256 gives 32 bytes, hence the 64 digits read_token asks for.
  return hex_of(mac, size);
}

std::string record_line(const Session& s) { return s.id + " " + std::to_string(s.expires) + "\n"; }

}  // namespace

void random_bytes(void* out, std::size_t size) {
  // RAND_bytes reports success as 1 and only that is accepted, so a key or id is never made from a
  // buffer left unfilled.
  if (size > 0 && RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(size)) != 1)
    throw std::runtime_error("the system gives no random bytes");
}

std::string random_hex(std::size_t count) {
  std::string bytes(count, '\0');
  random_bytes(bytes.data(), count);
  return hex_of(reinterpret_cast<const unsigned char*>(bytes.data()), count);
}

bool same_secret(std::string_view a, std::string_view b) {
  // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
  // sides; its time does not depend on where they differ.
  return a.size() == b.size() && (a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0);
}

std::string session_token(const SessionKey& key, const Session& session) {
  const std::string part = signed_part(session);
  return part + "." + mac_of(key, part);
}

std::optional<Session> read_token(const SessionKey& key, std::string_view token) {
  // 32 + 6 + two times of at most 12 digits + a game of two + 64, and the five dots.
  if (token.size() > 32 + 6 + 12 + 12 + 2 + 64 + 5) return std::nullopt;
  // The MAC is the last field, so the last dot divides it from the part it covers, whatever that
  // part holds.
  const std::size_t mac_at = token.rfind('.');
  if (mac_at == std::string_view::npos) return std::nullopt;
  const std::string part(token.substr(0, mac_at));
  const std::string_view mac = token.substr(mac_at + 1);
  // The signature is settled before any field is parsed; what follows only sees text signed with
  // this key.
  if (!is_hex(mac, 64) || !same_secret(mac, mac_of(key, part))) return std::nullopt;
  std::string_view fields[5];
  std::string_view rest = part;
  for (int i = 0; i < 5; ++i) {
    const std::size_t dot = rest.find('.');
    // The first four fields must end at a dot and the fifth must not, so a part with fewer or more
    // than five fields is refused.
    if ((dot == std::string_view::npos) != (i == 4)) return std::nullopt;
    fields[i] = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  Session s;
  const std::optional<std::string> clock = clock_of(fields[1]);
  const std::optional<std::int64_t> started = seconds_of(fields[2]);
  const std::optional<std::int64_t> expires = seconds_of(fields[3]);
  const std::optional<std::int64_t> game = seconds_of(fields[4]);
  if (!is_hex(fields[0], 32) || !clock || !started || !expires || !game) return std::nullopt;
  // The length test also turns away a padded number such as "007", which would pass the range test
  // as 7.
  if (fields[4].size() > 2 || *game < 1 || *game > kMostGamesInARun) return std::nullopt;
  s.game = static_cast<int>(*game);
  s.id = std::string(fields[0]);
  s.clock = *clock;
  s.started = *started;
  s.expires = *expires;
  return s;
}

Sessions::Sessions(std::optional<fs::path> board, Limits limits, std::optional<fs::path> key)
    : board_(std::move(board)), key_at_(std::move(key)), limits_(limits) {
  // A random key from the start lets a server without files sign at once; its tokens end with the
  // process unless load puts a kept key in its place.
  random_bytes(key_.data(), key_.size());
}

Sessions::~Sessions() {
  if (record_fd_ >= 0) ::close(record_fd_);
}

fs::path Sessions::key_file(const fs::path& board) {
  // The suffix is added to the file's name, not as a folder below it: "board.txt" gives
  // "board.txt.class-key".
  fs::path file = board;
  file += ".class-key";
  return file;
}

fs::path Sessions::record_file(const fs::path& board) {
  fs::path file = board;
  file += ".class-placed";
  return file;
}

std::string Sessions::load(std::int64_t now) {
  if (!board_ && !key_at_) return "";
  std::lock_guard lock(mutex_);
  std::error_code ec;
  const fs::path key_path = key_at_ ? *key_at_ : key_file(*board_);
  const std::optional<platform::FolderHandle> key_folder = platform::open_parent_checked(key_path, ec);
  if (!key_folder) return "cannot open the folder of " + key_path.string() + " (" + ec.message() + ")";
  // A key's text must be 64 lowercase digits, which is what random_hex(32) makes of 32 bytes.
  const KeptValue key = kept_value(
      *key_folder, key_path.filename().string(), 128, [](std::string_view text) { return is_hex(text, 64); },
      [] { return random_hex(32); }, false);
  if (!key.value) return key.error;
  // Each pair of digits is one byte: "a7" is 10 * 16 + 7 = 167.
  for (std::size_t i = 0; i < key_.size(); ++i)
    key_[i] = static_cast<unsigned char>(hex_value((*key.value)[2 * i]) * 16 + hex_value((*key.value)[2 * i + 1]));
  // With a key file but no board the key is shared, yet placed games stay in memory only.
  if (!board_) return "";
  folder_ = platform::open_parent_checked(*board_, ec);
  if (!folder_) return "cannot open the board's folder (" + ec.message() + ")";

  std::string why;
  const std::string name = record_file(*board_).filename().string();
  record_fd_ = open_private(*folder_, name, why);
  if (record_fd_ < 0) return why;
  // Every line is read; only the games not yet expired are kept. The record holds a line for
  // each game placed within a lifetime, a few dozen bytes each.
  const std::size_t largest = (limits_.max_placed * 2 + 4096) * kLargestRecordLine;
  struct stat st {};
  if (::fstat(record_fd_, &st) != 0) return "cannot examine " + folder_->named(name).string();
  if (static_cast<std::size_t>(st.st_size) > largest)
    return folder_->named(name).string() + " is larger than any class's record of placed games";
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  // pread may return less than asked or be interrupted, so it is repeated from where it stopped; 0
  // means the file ended before the size fstat gave.
  while (got < bytes.size()) {
    const ssize_t n = ::pread(record_fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return "cannot read " + folder_->named(name).string() + " (" + std::strerror(errno) + ")";
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  // A line without its end is one a kill cut short: its result was never answered as placed.
  std::size_t from = 0;
  for (std::size_t end; (end = bytes.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string_view line(bytes.data() + from, end - from);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || !is_hex(line.substr(0, space), 32)) continue;
    const std::optional<std::int64_t> expires = seconds_of(line.substr(space + 1));
    // A game is still good in its last second, as in claim, so only an earlier expiry is dropped.
    if (!expires || *expires < now) continue;
    const std::string id(line.substr(0, space));
    // An id found twice enters by_expiry_ once, which keeps both tables the same size.
    if (placed_.emplace(id, *expires).second) by_expiry_.emplace(*expires, id);
  }
  // Rewriting also sets record_size_ and record_lines_, which append_locked relies on.
  return rewrite_record_locked();
}

// The record as the games still placed: written whole beside it and put in its place.
std::string Sessions::rewrite_record_locked() {
  // The caller holds mutex_. A line is 32 digits, a space, the expiry and a newline: 44 bytes for
  // a ten-digit time.
  std::string bytes;
  bytes.reserve(placed_.size() * 45);
  for (const auto& [expires, id] : by_expiry_) bytes += id + " " + std::to_string(expires) + "\n";
  const std::string name = record_file(*board_).filename().string();
  std::string why = replace_private(*folder_, name, bytes);
  if (!why.empty()) return why;
  // The open descriptor still belongs to the file that was replaced, so appends have to move to
  // the new one.
  const int fd = open_private(*folder_, name, why);
  if (fd < 0) return why;
  if (record_fd_ >= 0) ::close(record_fd_);
  record_fd_ = fd;
  record_size_ = bytes.size();
  record_lines_ = placed_.size();
  return "";
}

void Sessions::forget_expired_locked(std::int64_t now) {
  // The earliest expiry comes first, so the loop stops at the first game still alive. The id is
  // erased from placed_ before the entry that holds it goes.
  while (!by_expiry_.empty() && by_expiry_.begin()->first < now) {
    placed_.erase(by_expiry_.begin()->second);
    by_expiry_.erase(by_expiry_.begin());
  }
}

std::string Sessions::append_locked(const Session& session) {
  const std::string line = record_line(session);
  // The line goes at the end in one write (the file is opened for appending) and is on the disk
  // before the result is answered as placed.
  ssize_t n = 0;
  do {
    n = ::write(record_fd_, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  const std::string name = folder_->named(record_file(*board_).filename().string()).string();
  if (n != static_cast<ssize_t>(line.size())) {
    const std::string why = n < 0 ? std::strerror(errno) : "the disk took part of the line";
    // A part of a line is cut away again, so the next line starts where it should.
    if (n > 0) (void)::ftruncate(record_fd_, static_cast<off_t>(record_size_));
    return "cannot write " + name + " (" + why + ")";
  }
  if (::fdatasync(record_fd_) != 0) return "cannot write " + name + " (" + std::strerror(errno) + ")";
  record_size_ += line.size();
  ++record_lines_;
  return "";
}

std::pair<std::string, Session> Sessions::open(std::int64_t now, const std::optional<std::string>& fixed) {
  Session s;
  s.id = random_hex(16);
  if (fixed) {
    s.clock = *fixed;
  } else {
    std::uint32_t r = 0;
    random_bytes(&r, sizeof r);
    // A second of the day: r = 90061 leaves 3661, which prints as "01:01:01".
    const unsigned second = r % 86400;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", second / 3600, second / 60 % 60, second % 60);
    s.clock = clock;
  }
  s.started = now;
  s.expires = now + limits_.lifetime_s;
  // The lock is needed for key_, which load may replace; the random bytes are drawn before it is
  // taken.
  std::lock_guard lock(mutex_);
  return {session_token(key_, s), s};
}

std::optional<std::pair<std::string, Session>> Sessions::follow(std::string_view token, std::int64_t now) {
  std::lock_guard lock(mutex_);
  const std::optional<Session> before = read_token(key_, token);
  // A token of game 98 still yields game 99, and one of game 99 yields nothing.
  if (!before || before->game >= kMostGamesInARun) return std::nullopt;
  Session s;
  // The new game has its own id and a full lifetime, so its result is claimed separately from the
  // one before; only the clock and the count carry over.
  s.id = random_hex(16);
  s.clock = before->clock;
  s.started = now;
  s.expires = now + limits_.lifetime_s;
  s.game = before->game + 1;
  return std::make_pair(session_token(key_, s), s);
}

Claim Sessions::claim(std::string_view token, std::int64_t now, Session& session) {
  std::lock_guard lock(mutex_);
  const std::optional<Session> s = read_token(key_, token);
  if (!s) return Claim::Unknown;
  // With expires at 1000, a claim at 1000 is taken and one at 1001 is not. forget_expired_locked
  // uses the same boundary, so a placed game is forgotten only when its token is already refused
  // here.
  if (now > s->expires) return Claim::Expired;
  forget_expired_locked(now);
  if (placed_.contains(s->id)) return Claim::AlreadyPlaced;
  // Games being placed count too, so those that finish later cannot push placed_ past the limit.
  if (placed_.size() + placing_.size() >= limits_.max_placed) return Claim::Full;
  // The insert is both test and mark: of two requests with one token, the second finds the id
  // there and gets Busy. session is written only on Ok.
  if (!placing_.insert(s->id).second) return Claim::Busy;
  session = *s;
  return Claim::Ok;
}

// The board is written before the game is recorded as placed: a server killed between the two
// leaves a result that may be sent again, never a result answered as placed and lost.
std::string Sessions::finish(const Session& session, bool placed, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // The mark goes whether or not the result was placed; left behind, it would answer Busy for that
  // game until the server stops.
  placing_.erase(session.id);
  if (!placed) return "";
  // Memory is updated before the disk is tried, so a failed append still leaves later claims with
  // AlreadyPlaced.
  placed_.emplace(session.id, session.expires);
  by_expiry_.emplace(session.expires, session.id);
  if (!board_) return "";
  std::string failed = append_locked(session);
  // Expired lines are dropped once they are half the record.
  if (failed.empty() && record_lines_ > 2 * placed_.size() + 1024) {
    forget_expired_locked(now);
    failed = rewrite_record_locked();
  }
  return failed;
}

std::size_t Sessions::placed_count() {
  std::lock_guard lock(mutex_);
  // Expired games leave at a claim or a rewrite, not by the clock, so some may still be counted
  // here.
  return placed_.size();
}

std::size_t Sessions::record_bytes() {
  std::lock_guard lock(mutex_);
  return record_size_;
}

}  // namespace morbi::classroom
