/*
 * Keeps the table of games in memory under mutex_ and copies it whole to an optional text file. A
 * game enters through open, is taken by claim while its result is worked out, and goes back
 * through finish, which either frees it or marks it placed. Placed games stay in the table until
 * they expire, so a second result for one is recognised. Helpers ending in _locked expect the
 * caller to hold mutex_ already.
 */
#include "class/sessions.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

#include <sys/random.h>

#include "hosts/desktop/desktop_files.h"

namespace morbi::classroom {

void random_bytes(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  std::size_t got = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
  // again for the remainder until the buffer is full.
  while (got < size) {
    const ssize_t n = ::getrandom(bytes + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the kernel gives no random bytes");
    }
    got += static_cast<std::size_t>(n);
  }
}

// Each byte gives two digits, high half first: 0x3f becomes "3f". The 16 bytes drawn for an id
// therefore give the 32 characters valid_id demands.
std::string random_hex(std::size_t count) {
  std::string bytes(count, '\0');
  random_bytes(bytes.data(), count);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // Differences are gathered without leaving early, so the place of the first mismatch does not
  // show in the time taken.
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {

bool valid_id(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool valid_clock_text(const std::string& clock) {
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The trailing %c must find nothing, hence exactly 3 conversions: "1:02:03x" has 8 characters
  // but converts 4 and is refused.
  return clock.size() == 8 && std::sscanf(clock.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) == 3 && h >= 0 && h < 24 &&
         m >= 0 && m < 60 && s >= 0 && s < 60;
}

}  // namespace

Sessions::Sessions(std::optional<std::filesystem::path> file, Limits limits)
    : file_(std::move(file)), limits_(limits) {}

std::string Sessions::text(const std::map<std::string, Session>& table) {
  std::string out;
  for (const auto& [id, s] : table)
    out += id + " " + s.clock + " " + std::to_string(s.started) + " " + (s.placed ? "1" : "0") + "\n";
  return out;
}

std::map<std::string, Session> Sessions::parse(const std::string& text) {
  std::map<std::string, Session> table;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, clock, rest;
    Session s;
    int placed = 0;
    // A row needs exactly four fields. A bad row is skipped alone, and the others still load.
    if (!(fields >> id >> clock >> s.started >> placed) || (fields >> rest)) continue;
    if (!valid_id(id) || !valid_clock_text(clock) || (placed != 0 && placed != 1)) continue;
    s.clock = clock;
    s.placed = placed == 1;
    table[id] = s;
  }
  return table;
}

std::string Sessions::load(std::int64_t now) {
  if (!file_) return "";
  std::optional<std::string> bytes;
  // Returning a change without bytes makes this a pure read.
  const FileUpdate update = update_desktop_file(*file_, [&](const std::optional<std::string>& current) {
    bytes = current;
    return FileChange{};
  });
  if (!update.ok) return update.detail;
  std::lock_guard lock(mutex_);
  // At most 4 MiB is parsed; a row cut there before its last field is skipped by parse.
  if (bytes) table_ = parse(bytes->substr(0, 4 << 20));
  expire_locked(now);
  // The file is made now, while its name is known to be free of anyone else's link.
  return bytes ? "" : save_locked();
}

void Sessions::expire_locked(std::int64_t now) {
  // With the default lifetime an age of 14400 s stays and 14401 s goes. Starts over 60 s in the
  // future go too, which tolerates a small step back of the system clock.
  for (auto it = table_.begin(); it != table_.end();)
    if (now - it->second.started > limits_.lifetime_s || it->second.started > now + 60) it = table_.erase(it);
    else ++it;
}

std::string Sessions::save_locked() {
  if (!file_) return "";
  const std::string bytes = text(table_);
  const FileUpdate update = update_desktop_file(*file_, [&](const std::optional<std::string>&) {
    FileChange change;
    change.bytes = bytes;
    return change;
  });
  return update.ok ? std::string() : update.detail;
}

std::optional<std::pair<std::string, Session>> Sessions::open(std::int64_t now, std::string& detail,
                                                              const std::optional<std::string>& fixed) {
  std::lock_guard lock(mutex_);
  // Expiry runs first so that old games make room before the limit is tested; placed ones still
  // count towards it.
  expire_locked(now);
  if (table_.size() >= limits_.max_open) {
    detail = "as many games are open as the server keeps";
    return std::nullopt;
  }
  std::uint32_t r = 0;
  random_bytes(&r, sizeof r);
  // For example, r = 90061 gives second 3661, written "01:01:01".
  const unsigned second = r % 86400;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", second / 3600, second / 60 % 60, second % 60);
  Session s{fixed ? *fixed : std::string(clock), now, false, false};
  std::string id = random_hex(16);
  table_[id] = s;
  detail = save_locked();
  // An id that could not be saved is withdrawn, so no caller gets a game that a restart would
  // forget.
  if (!detail.empty()) {
    table_.erase(id);
    return std::nullopt;
  }
  return std::make_pair(id, s);
}

Claim Sessions::claim(const std::string& id, std::int64_t now, std::string& clock) {
  std::lock_guard lock(mutex_);
  const auto found = table_.find(id);
  if (found == table_.end()) return Claim::Unknown;
  // Tested here because claim does not purge: an old game answers Expired until open removes it,
  // then Unknown.
  if (now - found->second.started > limits_.lifetime_s) return Claim::Expired;
  if (found->second.placed) return Claim::AlreadyPlaced;
  if (found->second.placing) return Claim::Busy;
  // Set under the same lock as the test above, so of two requests for one game only one gets Ok,
  // and the slow replay can run unlocked.
  found->second.placing = true;
  clock = found->second.clock;
  return Claim::Ok;
}

// The board is written before the session is marked placed: a server killed between the two
// leaves a result that may be sent again, never a result answered as placed and lost.
std::string Sessions::finish(const std::string& id, bool placed) {
  std::lock_guard lock(mutex_);
  const auto found = table_.find(id);
  // The game may have expired and been purged by open since its claim; nothing is left to mark
  // then.
  if (found == table_.end()) return "";
  found->second.placing = false;
  if (!placed) return "";
  // Stays set even if the save fails, so this process refuses a second result anyway.
  found->second.placed = true;
  return save_locked();
}

std::size_t Sessions::open_count() {
  std::lock_guard lock(mutex_);
  return table_.size();
}

}  // namespace morbi::classroom
