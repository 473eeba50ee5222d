#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

namespace morbi {
namespace fs = std::filesystem;
namespace {

class RefusalCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file refused"; }
  std::string message(int value) const override {
    switch (static_cast<FileRefusal>(value)) {
      case FileRefusal::UnsafeLink:
        return "an unsafe link: another account's, or a hard link in a folder other accounts write";
      case FileRefusal::NotAFile: return "not a regular file";
      case FileRefusal::TooLarge: return "too large for such a file";
      case FileRefusal::NotOwn: return "it belongs to another account";
    }
    return "refused";
  }
};

const RefusalCategory& refusal_category() {
  static const RefusalCategory category;
  return category;
}

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes a descriptor when it goes out of scope.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() { return std::exchange(fd, -1); }
  void reset(int f) {
    if (fd >= 0) ::close(fd);
    fd = f;
  }
};

#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;  // a folder it may not list
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The names of `path` pushed on `rest` so that the first is last (walked first).
void push_names(const fs::path& path, std::vector<std::string>& rest) {
  std::vector<std::string> names;
  for (const fs::path& part : path.relative_path())
    if (!part.empty()) names.push_back(part.string());
  rest.insert(rest.end(), names.rbegin(), names.rend());
}

// The walk starts at the root for an absolute path, else at the current folder.
bool start_walk(bool absolute, Fd& folder, fs::path& where, std::error_code& ec) {
  folder.reset(::open(absolute ? "/" : ".", kFolderFlags));
  where = absolute ? fs::path("/") : fs::path();
  if (folder.fd >= 0) return true;
  ec = last_error();
  return false;
}

// A file system of the kernel's own: its files look regular but are views of the kernel (a log
// that waits for news, settings of the machine), none of them a file of the game.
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

// The target of the link `name` in `folder`, when the link may be trusted; UnsafeLink when not.
// No target, and true, when the name is no longer a link (to be looked at again).
bool read_trusted_link(int folder, const struct stat& folder_status, const std::string& name,
                       std::optional<std::string>& target, std::error_code& ec) {
  struct stat link_status {};
  char text[4096];
  ssize_t n = -1;
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
  // The link itself, held open, so the one checked is the one read.
  Fd link(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (link.fd < 0 || ::fstat(link.fd, &link_status) != 0) {
    ec = last_error();
    return false;
  }
  if (!S_ISLNK(link_status.st_mode)) return true;
  if (link_trusted(link_status, folder_status)) n = ::readlinkat(link.fd, "", text, sizeof text);
#else
  // The page's file system has one user and no descriptors of links.
  if (::fstatat(folder, name.c_str(), &link_status, AT_SYMLINK_NOFOLLOW) != 0) {
    ec = last_error();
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
    ec = n < 0 ? last_error() : std::make_error_code(std::errc::filename_too_long);
    return false;
  }
  target = std::string(text, static_cast<std::size_t>(n));
  return true;
}

// A folder another account may write (group or others), where a hard link may have been planted.
bool others_write(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

std::optional<FileRefusal> refusal_for(const struct stat& st, const struct stat& folder, const OpenRules& rules) {
  if (!S_ISREG(st.st_mode)) return FileRefusal::NotAFile;
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > rules.largest) return FileRefusal::TooLarge;
  if (!rules.others_files && st.st_uid != ::geteuid() && st.st_uid != 0) return FileRefusal::NotOwn;
  if (st.st_nlink > 1 && others_write(folder)) return FileRefusal::UnsafeLink;
  return std::nullopt;
}

}  // namespace

std::error_code make_error_code(FileRefusal refusal) { return {static_cast<int>(refusal), refusal_category()}; }

std::optional<FileRefusal> refusal_of(const std::error_code& ec) {
  if (ec.category() != refusal_category()) return std::nullopt;
  return static_cast<FileRefusal>(ec.value());
}

CheckedFile open_checked(const fs::path& path, const OpenRules& rules, std::error_code& ec) {
  ec.clear();
  CheckedFile file;
  file.path = path;
  // The names still to walk, the next one last; a link's target takes its place.
  std::vector<std::string> rest;
  push_names(path, rest);
  if (rest.empty() || path.filename().empty()) {
    ec = FileRefusal::NotAFile;  // a folder's name
    return file;
  }
  Fd folder;
  fs::path where;  // the folder walked to, as a path
  if (!start_walk(path.is_absolute(), folder, where, ec)) return file;
  bool linked = false;
  int links = 0;
  for (int step = 0; !rest.empty(); ++step) {
    if (step > 4096) {
      ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return file;
    }
    const std::string name = rest.back();
    rest.pop_back();
    const bool last = rest.empty();
    if (name == "." || name == "..") {
      if (last) {
        ec = FileRefusal::NotAFile;
        return file;
      }
      if (name == "..") {
        folder.reset(::openat(folder.fd, "..", kFolderFlags));
        if (folder.fd < 0) {
          ec = last_error();
          return file;
        }
        where = where.empty() || where.filename() == ".." ? where / ".."
                : where.has_relative_path()               ? where.parent_path()
                                                          : where;
      }
      continue;
    }
    struct stat folder_status {};
    if (::fstat(folder.fd, &folder_status) != 0) {
      ec = last_error();
      return file;
    }
    // What stands at the name, before anything is opened: a device is never opened at all.
    struct stat at_name {};
    if (::fstatat(folder.fd, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) ec = last_error();
      if (linked) file.path = where / name;
      return file;  // no file: it is made under this name, where the trusted links lead
    }
    if (S_ISLNK(at_name.st_mode)) {
      // Every link on the way is checked, a folder's as much as the file's: whoever made it
      // chose where this account's game reads and writes.
      std::optional<std::string> target;
      if (!read_trusted_link(folder.fd, folder_status, name, target, ec)) return file;
      if (!target) {  // replaced meanwhile: looked at again
        rest.push_back(name);
        continue;
      }
      if (++links > 40) {
        ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
        return file;
      }
      push_names(*target, rest);
      if (target->empty() || fs::path(*target).filename().empty()) {
        ec = FileRefusal::NotAFile;
        return file;
      }
      if (fs::path(*target).is_absolute() && !start_walk(true, folder, where, ec)) return file;
      linked = true;
      continue;
    }
    if (!last) {
      if (!S_ISDIR(at_name.st_mode)) {
        ec = std::make_error_code(std::errc::not_a_directory);
        return file;
      }
      Fd next(::openat(folder.fd, name.c_str(), kFolderFlags | O_NOFOLLOW));
      if (next.fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {  // became a link meanwhile: looked at again
        rest.push_back(name);
        continue;
      }
      if (next.fd < 0) {
        ec = last_error();
        return file;
      }
      folder.reset(next.release());
      where /= name;
      continue;
    }
    if (linked) file.path = where / name;
    if (const std::optional<FileRefusal> refused = refusal_for(at_name, folder_status, rules)) {
      ec = *refused;
      return file;
    }
    if (pseudo_file_system(folder.fd)) {
      ec = FileRefusal::NotAFile;
      return file;
    }
    const int no_wait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd opened(::openat(folder.fd, name.c_str(), (rules.write ? O_RDWR : O_RDONLY) | no_wait));
    if (opened.fd < 0 && rules.write && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      file.write_error = errno;
      opened.fd = ::openat(folder.fd, name.c_str(), O_RDONLY | no_wait);
    }
    if (opened.fd < 0) {
      if (errno == ELOOP) {  // became a link meanwhile: looked at again
        rest.push_back(name);
        continue;
      }
      if (errno != ENOENT) ec = last_error();
      return file;
    }
    // What was opened is checked again: the name may have been given to another file meanwhile.
    if (::fstat(opened.fd, &file.status) != 0) {
      ec = last_error();
      return file;
    }
    if (const std::optional<FileRefusal> refused = refusal_for(file.status, folder_status, rules)) {
      ec = *refused;
      return file;
    }
    // A file of the kernel's own (a log that waits for news, a setting) looks regular, but is
    // none: it stays unread. O_NONBLOCK stays set: it changes nothing for a real file.
    if (pseudo_file_system(opened.fd)) {
      ec = FileRefusal::NotAFile;
      return file;
    }
    file.fd = opened.release();
    return file;
  }
  ec = FileRefusal::NotAFile;
  return file;
}

bool read_whole(int fd, std::string& out, std::size_t largest, std::error_code& ec) {
  ec.clear();
  out.clear();
  char buffer[8192];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = last_error();
      return false;
    }
    if (n == 0) return true;
    if (out.size() + static_cast<std::size_t>(n) > largest) {
      ec = FileRefusal::TooLarge;  // it grew since it was looked at
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

std::optional<std::string> read_checked(const fs::path& path, const OpenRules& rules, std::error_code& ec) {
  CheckedFile file = open_checked(path, rules, ec);
  if (file.fd < 0) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  Fd fd(file.fd);
  std::string bytes;
  if (!read_whole(fd.fd, bytes, rules.largest, ec)) return std::nullopt;
  return bytes;
}

std::optional<std::string> read_file(const fs::path& path, std::string* error) {
  std::error_code ec;
  OpenRules rules;
  rules.others_files = true;
  rules.largest = 16u << 20;
  std::optional<std::string> bytes = read_checked(path, rules, ec);
  if (!bytes && error) *error = "cannot read " + path.string() + " (" + ec.message() + ")";
  return bytes;
}

}  // namespace morbi
