// Opening a file by its rules: the walk from the root (or the current folder) one name at a
// time, each link on the way checked before it is followed, and the file checked once more after
// it is opened.
#include "platform/files.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptors.h"
#include "platform/open_checks.h"

namespace morbi::platform {
namespace fs = std::filesystem;
namespace {

// A walk looks at a name again when it changed between two looks (a folder or a file swapped for
// a link meanwhile). This bound keeps an account that swaps names without end from holding the
// game in the walk; no path of the game's comes near it.
constexpr int kMostWalkSteps = 4096;

// As many links as the kernel itself follows in one path (Linux's limit) before it gives ELOOP.
constexpr int kMostLinks = 40;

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
bool start_walk(bool absolute, OwnedFd& folder, fs::path& where, std::error_code& ec) {
  folder.reset(::open(absolute ? "/" : ".", kFolderFlags));
  where = absolute ? fs::path("/") : fs::path();
  if (folder.fd >= 0) return true;
  ec = system_error_code();
  return false;
}

}  // namespace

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
  OwnedFd folder;
  fs::path where;  // the folder walked to, as a path
  if (!start_walk(path.is_absolute(), folder, where, ec)) return file;
  bool linked = false;
  int links = 0;
  for (int step = 0; !rest.empty(); ++step) {
    if (step > kMostWalkSteps) {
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
          ec = system_error_code();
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
      ec = system_error_code();
      return file;
    }
    // What stands at the name, before anything is opened: a device is never opened at all.
    struct stat at_name {};
    if (::fstatat(folder.fd, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) ec = system_error_code();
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
      if (++links > kMostLinks) {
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
      OwnedFd next(::openat(folder.fd, name.c_str(), kFolderFlags | O_NOFOLLOW));
      if (next.fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {  // became a link meanwhile: looked at again
        rest.push_back(name);
        continue;
      }
      if (next.fd < 0) {
        ec = system_error_code();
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
    OwnedFd opened(::openat(folder.fd, name.c_str(), (rules.write ? O_RDWR : O_RDONLY) | no_wait));
    if (opened.fd < 0 && rules.write && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      file.write_error = errno;
      opened.fd = ::openat(folder.fd, name.c_str(), O_RDONLY | no_wait);
    }
    if (opened.fd < 0) {
      if (errno == ELOOP) {  // became a link meanwhile: looked at again
        rest.push_back(name);
        continue;
      }
      if (errno != ENOENT) ec = system_error_code();
      return file;
    }
    // What was opened is checked again: the name may have been given to another file meanwhile.
    if (::fstat(opened.fd, &file.status) != 0) {
      ec = system_error_code();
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

}  // namespace morbi::platform
