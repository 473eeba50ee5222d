#include "platform/aside_copies.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/locked_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// The newest copy in the folder whose name starts with `prefix`, by time of change, then by
// number; links and anything but a regular file are passed over.
std::optional<std::string> newest_copy(const FolderHandle& folder, const std::string& prefix) {
  std::optional<std::string> newest;
  std::pair<long long, long> newest_time{};
  long newest_number = -1;
  std::error_code ec;
  for (const std::string& name : names_in_folder(folder, ec)) {
    struct stat st {};
    if (!name.starts_with(prefix) || ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    const std::pair<long long, long> time{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const long number = copy_number(rest.size() > kStampLength ? rest.substr(kStampLength) : std::string_view());
    if (newest && (time < newest_time || (time == newest_time && number < newest_number))) continue;
    newest = name;
    newest_time = time;
    newest_number = number;
  }
  return newest;
}

// The name of a file set aside: "<file>.<kind>-<stamp>", then "-1", "-2", … for the n-th taken.
std::string aside_name(const std::string& name, std::string_view kind, std::string_view stamp, long n) {
  std::string aside = name + "." + std::string(kind) + "-" + std::string(stamp);
  if (n > 0) aside += "-" + std::to_string(n);
  return aside;
}

// Only a copy of this account's own, by the same rules as the board, is taken for one.
bool holds(const FolderHandle& folder, const std::string& name, std::string_view bytes) {
  std::error_code ec;
  const std::optional<std::string> contents = read_checked_in(folder, name, OpenRules{}, ec);
  return contents && *contents == bytes;
}

}  // namespace

std::optional<AsideCopyMade> copy_aside(const fs::path& target, std::string_view kind, std::string_view stamp,
                                        std::string_view bytes, bool once, mode_t mode, std::error_code& ec,
                                        std::optional<gid_t> group) {
  const std::optional<FolderHandle> folder = open_parent_checked(target, ec);
  if (!folder) return std::nullopt;
  return copy_aside(*folder, target.filename().string(), kind, stamp, bytes, once, mode, ec, group);
}

std::optional<AsideCopyMade> copy_aside(const FolderHandle& folder, const std::string& name, std::string_view kind,
                                        std::string_view stamp, std::string_view bytes, bool once, mode_t mode,
                                        std::error_code& ec, std::optional<gid_t> group) {
  ec.clear();
  const std::string prefix = name + "." + std::string(kind) + "-";
  if (once) {
    const std::optional<std::string> newest = newest_copy(folder, prefix);
    if (newest && holds(folder, *newest, bytes)) return AsideCopyMade{folder.named(*newest), false};
  }
  for (long n = 0; n < kMostNumberedCopies; ++n) {
    const std::string candidate = aside_name(name, kind, stamp, n);
    if (create_new(folder, candidate, bytes, mode, ec, group)) return AsideCopyMade{folder.named(candidate), true};
    if (ec != std::errc::file_exists) return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

std::optional<fs::path> keep_latest_copy(const fs::path& target, std::string_view kind, std::string_view bytes,
                                         std::error_code& ec) {
  const std::optional<FolderHandle> folder = open_parent_checked(target, ec);
  const std::string copy = target.filename().string() + "." + std::string(kind);
  if (!folder || !replace_atomically(*folder, copy, bytes, ec)) return std::nullopt;
  return folder->named(copy);
}

std::optional<fs::path> move_aside(const fs::path& target, std::string_view kind, std::string_view stamp,
                                   std::error_code& ec) {
  const std::optional<FolderHandle> folder = open_parent_checked(target, ec);
  if (!folder) return std::nullopt;
  return move_aside(*folder, target.filename().string(), kind, stamp, ec);
}

std::optional<fs::path> move_aside(const FolderHandle& folder, const std::string& name, std::string_view kind,
                                   std::string_view stamp, std::error_code& ec) {
  ec.clear();
  const int at = folder.fd();
  for (long n = 0; n < 1000; ++n) {
    const std::string aside = aside_name(name, kind, stamp, n);
#ifdef RENAME_NOREPLACE
    if (::renameat2(at, name.c_str(), at, aside.c_str(), RENAME_NOREPLACE) == 0) return folder.named(aside);
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) break;
#endif
    // A disk (or a system) without a rename that keeps another file: a second name, then the
    // first one gone.
    if (::linkat(at, name.c_str(), at, aside.c_str(), 0) == 0) {
      if (::unlinkat(at, name.c_str(), 0) == 0) return folder.named(aside);
      const int e = errno;
      ::unlinkat(at, aside.c_str(), 0);
      errno = e;
      break;
    }
    if (errno != EEXIST) break;
  }
  ec = {errno, std::generic_category()};
  return std::nullopt;
}

}  // namespace morbi::platform
