#include "platform/open_checks.h"

#include <cstddef>

#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptors.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace morbi::platform {
namespace {

// The longest path the kernel takes (Linux's PATH_MAX): a link's target that does not fit leads
// to no file the kernel could open either.
constexpr std::size_t kLongestLinkTarget = 4096;

bool everyone_writes_sticky(const struct stat& folder) {
  return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// The kernel's own rule (a link in a sticky folder that every account writes is followed only
// when it is the follower's or the folder owner's), and more: a link of another ordinary
// account is followed nowhere, since whoever made it chose where this account's game writes.
bool link_trusted(const struct stat& link, const struct stat& folder) {
  const uid_t me = ::geteuid();
  if (link.st_uid == me) return true;
  if (everyone_writes_sticky(folder)) return link.st_uid == folder.st_uid && link.st_uid == 0;
  return link.st_uid == 0;
}

// A folder another account may write (group or others), where a hard link may have been planted.
bool others_write(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

bool pseudo_file_system(int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  struct statfs where {};
  if (::fstatfs(fd, &where) != 0) return false;
  switch (static_cast<unsigned long>(where.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC: return true;
    default: return false;
  }
#else
  (void)fd;
  return false;
#endif
}

bool read_trusted_link(int folder, const struct stat& folder_status, const std::string& name,
                       std::optional<std::string>& target, std::error_code& ec) {
  struct stat link_status {};
  char text[kLongestLinkTarget];
  ssize_t n = -1;
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
  // The link itself, held open, so the one checked is the one read.
  OwnedFd link(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (link.fd < 0 || ::fstat(link.fd, &link_status) != 0) {
    ec = system_error_code();
    return false;
  }
  if (!S_ISLNK(link_status.st_mode)) return true;
  if (link_trusted(link_status, folder_status)) n = ::readlinkat(link.fd, "", text, sizeof text);
#else
  // The page's file system has one user and no descriptors of links.
  if (::fstatat(folder, name.c_str(), &link_status, AT_SYMLINK_NOFOLLOW) != 0) {
    ec = system_error_code();
    return false;
  }
  if (!S_ISLNK(link_status.st_mode)) return true;
  if (link_trusted(link_status, folder_status)) n = ::readlinkat(folder, name.c_str(), text, sizeof text);
#endif
  if (!link_trusted(link_status, folder_status)) {
    ec = FileRefusal::UnsafeLink;
    return false;
  }
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) {
    ec = n < 0 ? system_error_code() : std::make_error_code(std::errc::filename_too_long);
    return false;
  }
  target = std::string(text, static_cast<std::size_t>(n));
  return true;
}

std::optional<FileRefusal> refusal_for(const struct stat& st, const struct stat& folder, const OpenRules& rules) {
  if (!S_ISREG(st.st_mode)) return FileRefusal::NotAFile;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > rules.largest) return FileRefusal::TooLarge;
  if (!rules.others_files && st.st_uid != ::geteuid() && st.st_uid != 0) return FileRefusal::NotOwn;
  if (st.st_nlink > 1 && others_write(folder)) return FileRefusal::UnsafeLink;
  return std::nullopt;
}

}  // namespace morbi::platform
