#include "platform/aside_copies.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/locked_replace.h"

#include <fcntl.h>
#include <unistd.h>

namespace morbi::platform {
namespace fs = std::filesystem;
namespace {

// A stamp is "YYYYMMDD-HHMMSS": what follows it in a copy's name is the copy's number.
constexpr std::size_t kStampLength = 15;

// Copies of one kind and stamp, "-1" to "-999999": a folder that holds every one of them is
// filled by something else than this game's copies, and no more names are tried.
constexpr long kMostNumberedCopies = 1000000;

// The number a copy's name ends with after its stamp ("-3"), 0 without one.
long copy_number(std::string_view after_stamp) {
  if (after_stamp.size() < 2 || after_stamp[0] != '-') return 0;
  long n = 0;
  const auto [end, ec] = std::from_chars(after_stamp.data() + 1, after_stamp.data() + after_stamp.size(), n);
  return ec == std::errc() && end == after_stamp.data() + after_stamp.size() ? n : 0;
}

std::optional<fs::path> newest_copy(const fs::path& target, const std::string& prefix) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::optional<fs::path> newest;
  fs::file_time_type newest_time{};
  long newest_number = -1;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code entry_ec;
    if (!name.starts_with(prefix) || !it->is_regular_file(entry_ec) || it->is_symlink(entry_ec)) continue;
    const fs::file_time_type time = it->last_write_time(entry_ec);
    if (entry_ec) continue;
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const long number = copy_number(rest.size() > kStampLength ? rest.substr(kStampLength) : std::string_view());
    if (newest && (time < newest_time || (time == newest_time && number < newest_number))) continue;
    newest = it->path();
    newest_time = time;
    newest_number = number;
  }
  return newest;
}

// The name of a file set aside: "<file>.<kind>-<stamp>", then "-1", "-2", … for the n-th taken.
fs::path aside_name(const fs::path& target, std::string_view kind, std::string_view stamp, long n) {
  std::string name = target.string() + "." + std::string(kind) + "-" + std::string(stamp);
  if (n > 0) name += "-" + std::to_string(n);
  return name;
}

// Only a copy of this account's own, by the same rules as the board, is taken for one.
bool holds(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  const std::optional<std::string> contents = read_checked(path, OpenRules{}, ec);
  return contents && *contents == bytes;
}

}  // namespace

std::optional<AsideCopyMade> copy_aside(const fs::path& target, std::string_view kind, std::string_view stamp,
                                        std::string_view bytes, bool once, mode_t mode, std::error_code& ec,
                                        std::optional<gid_t> group) {
  ec.clear();
  const std::string prefix = target.filename().string() + "." + std::string(kind) + "-";
  if (once) {
    const std::optional<fs::path> newest = newest_copy(target, prefix);
    if (newest && holds(*newest, bytes)) return AsideCopyMade{*newest, false};
  }
  for (long n = 0; n < kMostNumberedCopies; ++n) {
    const fs::path candidate = aside_name(target, kind, stamp, n);
    if (create_new(candidate, bytes, mode, ec, group)) return AsideCopyMade{candidate, true};
    if (ec != std::errc::file_exists) return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

std::optional<fs::path> keep_latest_copy(const fs::path& target, std::string_view kind, std::string_view bytes,
                                         std::error_code& ec) {
  fs::path copy = target;
  copy += "." + std::string(kind);
  if (!replace_atomically(copy, bytes, ec)) return std::nullopt;
  return copy;
}

std::optional<fs::path> move_aside(const fs::path& target, std::string_view kind, std::string_view stamp,
                                   std::error_code& ec) {
  ec.clear();
  for (long n = 0; n < 1000; ++n) {
    const fs::path aside = aside_name(target, kind, stamp, n);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
#endif
    // A disk (or a system) without a rename that keeps another file: a second name, then the
    // first one gone.
    if (::link(target.c_str(), aside.c_str()) == 0) {
      if (::unlink(target.c_str()) == 0) return aside;
      const int e = errno;
      ::unlink(aside.c_str());
      errno = e;
      break;
    }
    if (errno != EEXIST) break;
  }
  ec = {errno, std::generic_category()};
  return std::nullopt;
}

}  // namespace morbi::platform
