#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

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
};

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
  fs::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    file.path = current;
    const fs::path folder_path = current.parent_path().empty() ? fs::path(".") : current.parent_path();
    const fs::path name = current.filename();
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
    Fd folder(::open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));  // a folder it may not list
#else
    Fd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#endif
    struct stat folder_status {};
    if (folder.fd < 0 || ::fstat(folder.fd, &folder_status) != 0) {
      ec = last_error();
      return file;
    }
    // What stands at the name, before anything is opened: a device is never opened at all.
    struct stat at_name {};
    if (::fstatat(folder.fd, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ec = last_error();
      return file;  // no file: it is made under this name, where the trusted links lead
    }
    if (S_ISLNK(at_name.st_mode)) {
      struct stat link_status {};
      char target[4096];
      ssize_t n = -1;
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
      // The link itself, held open, so the one checked is the one read.
      Fd link(::openat(folder.fd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (link.fd < 0 || ::fstat(link.fd, &link_status) != 0) {
        ec = last_error();
        return file;
      }
      if (!S_ISLNK(link_status.st_mode)) continue;  // replaced meanwhile: looked at again
      if (link_trusted(link_status, folder_status)) n = ::readlinkat(link.fd, "", target, sizeof target);
#else
      // The page's file system has one user and no descriptors of links.
      link_status = at_name;
      if (link_trusted(link_status, folder_status)) n = ::readlinkat(folder.fd, name.c_str(), target, sizeof target);
#endif
      if (!link_trusted(link_status, folder_status)) {
        ec = FileRefusal::UnsafeLink;
        return file;
      }
      if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) {
        ec = n < 0 ? last_error() : std::make_error_code(std::errc::filename_too_long);
        return file;
      }
      const fs::path to(std::string(target, static_cast<std::size_t>(n)));
      current = to.is_absolute() ? to : folder_path / to;
      continue;
    }
    if (const std::optional<FileRefusal> refused = refusal_for(at_name, folder_status, rules)) {
      ec = *refused;
      return file;
    }
    const int no_wait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd opened(::openat(folder.fd, name.c_str(), (rules.write ? O_RDWR : O_RDONLY) | no_wait));
    if (opened.fd < 0 && rules.write && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      file.write_error = errno;
      opened.fd = ::openat(folder.fd, name.c_str(), O_RDONLY | no_wait);
    }
    if (opened.fd < 0) {
      if (errno == ELOOP) continue;  // became a link meanwhile: looked at again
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
    // Reads and writes of a regular file wait as usual.
    const int flags = ::fcntl(opened.fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(opened.fd, F_SETFL, flags & ~O_NONBLOCK);
    file.fd = opened.release();
    return file;
  }
  ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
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
