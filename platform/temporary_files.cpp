/*
 * Builds the names of temporary files and later deletes the ones no running save can still own. A
 * name carries host, process id and random digits, and temporary_owner parses that same layout
 * back, so the two must change together. The sweep walks a folder, skips names that do not parse,
 * and lets is_stale decide from age, host and process.
 */
#include "platform/temporary_files.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morbi::platform {
namespace fs = std::filesystem;
namespace {

// Room for any host name: POSIX caps one at 255 bytes, Linux at 64.
constexpr std::size_t kLongestHostName = 255;

bool host_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// The whole text must be a number above zero: kill takes 0 or a negative id for process groups.
std::optional<long> whole(std::string_view digits) {
  long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || value <= 0) return std::nullopt;
  return value;
}

bool hex8(std::string_view s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Signal 0 only probes. A failure other than ESRCH, such as EPERM for another account's process,
// still means that the process exists.
bool process_runs(long pid) { return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

}  // namespace

std::string this_host_name() {
  // The spare zero byte ends the text even when gethostname cuts a long name without ending it.
  char buffer[kLongestHostName + 1] = {};
  if (::gethostname(buffer, kLongestHostName) != 0 || buffer[0] == '\0') return "host";
  std::string name(buffer);
  for (char& c : name)
    if (!host_char(c)) c = '_';
  return name;
}

fs::path temporary_name(const fs::path& target) {
  static std::random_device device;
  char random[9];
  std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(device()));
  return target.parent_path() /
         (target.filename().string() + ".tmp-" + this_host_name() + "-" + std::to_string(::getpid()) + "-" + random);
}

std::optional<TemporaryOwner> temporary_owner(std::string_view file_name, std::string_view target_name) {
  const std::string prefix = std::string(target_name) + ".tmp-";
  if (file_name.size() <= prefix.size() || !file_name.starts_with(prefix)) return std::nullopt;
  const std::string_view rest = file_name.substr(prefix.size());
  // host-pid-random, the host itself may hold '-'.
  const std::size_t last = rest.rfind('-');
  if (last == std::string_view::npos || !hex8(rest.substr(last + 1))) return std::nullopt;
  // Searching from the right keeps dashes in the host: "my-pc-4120-0badcafe" has last 10 and
  // middle 5, giving host "my-pc" and pid 4120.
  const std::size_t middle = rest.rfind('-', last - 1);
  if (middle == std::string_view::npos || middle == 0 || last == 0) return std::nullopt;
  const std::optional<long> pid = whole(rest.substr(middle + 1, last - middle - 1));
  if (!pid) return std::nullopt;
  return TemporaryOwner{std::string(rest.substr(0, middle)), *pid};
}

bool is_stale(const TemporaryOwner& owner, std::chrono::seconds age, std::string_view this_host, bool runs) {
  // A modification time in the future gives a negative age, so that file stays too.
  if (age < kStaleAge) return false;
  if (owner.host == this_host) return !runs;
  return true;
}

void remove_stale_temporaries(const fs::path& target) {
  std::error_code ec;
  if (const std::optional<FolderHandle> folder = open_parent_checked(target, ec))
    remove_stale_temporaries(*folder, target.filename().string());
}

void remove_stale_temporaries(const FolderHandle& folder, const std::string& target_name) {
  const std::string host = this_host_name();
  const auto now = std::chrono::system_clock::now();
  std::error_code ec;
  for (const std::string& name : names_in_folder(folder, ec)) {
    const std::optional<TemporaryOwner> owner = temporary_owner(name, target_name);
    if (!owner) continue;
    struct stat st {};
    // A symbolic link is looked at itself, not its target, so it is no regular file and stays.
    if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - modified);
    const bool same_host = owner->host == host;
    // The pid is probed only for this host; elsewhere the same number would name an unrelated
    // process.
    if (!is_stale(*owner, age, host, same_host && process_runs(owner->pid))) continue;
    ::unlinkat(folder.fd(), name.c_str(), 0);
  }
}

}  // namespace morbi::platform
