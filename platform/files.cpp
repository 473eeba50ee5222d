// Opening a file by its rules: the walk from the root (or the current folder) one name at a
// time, each link on the way checked before it is followed, and the file checked once more after
// it is opened. The walk ends holding the file's folder open, so what is done there afterwards
// is done relative to the folder that was checked.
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

// A walk under way: the folder reached, held open, and the names still to walk, the next one
// last; a link's target takes its place.
struct Walk {
  OwnedFd folder;
  fs::path where;  // the folder walked to, as a path
  std::vector<std::string> rest;
  bool linked = false;
};

// The folder the walk stands in, held for what is done there next; named as the caller named it
// unless a link led elsewhere.
FolderHandle hold(Walk& walk, const fs::path& named) {
  return FolderHandle(std::move(walk.folder), walk.linked ? walk.where : named);
}

// Walks to the end of `walk.rest`: the last name is the file to open (refused when it is a
// folder), or with `want_folder` one more folder to hold. `named` is the path as the caller
// named it, for messages.
CheckedFile walk_names(Walk walk, const fs::path& named, bool want_folder, const OpenRules& rules,
                       std::error_code& ec) {
  ec.clear();
  CheckedFile file;
  file.path = named;
  std::vector<std::string>& rest = walk.rest;
  OwnedFd& folder = walk.folder;
  fs::path& where = walk.where;
  int links = 0;
  for (int step = 0; !rest.empty(); ++step) {
    if (step > kMostWalkSteps) {
      ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
      return file;
    }
    const std::string name = rest.back();
    rest.pop_back();
    const bool last = rest.empty() && !want_folder;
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
      if (errno != ENOENT || !last) {
        ec = system_error_code();
        return file;
      }
      // No file: it is made under this name, in the folder held, where the trusted links lead.
      if (walk.linked) file.path = where / name;
      file.name = name;
      file.folder.emplace(hold(walk, named.parent_path()));
      return file;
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
      // A target ending in '/' names a folder: refused where a file is wanted, taken where the
      // walk ends at the folder itself.
      const bool ends_walk = rest.empty() && want_folder;
      push_names(*target, rest);
      if (target->empty() || (fs::path(*target).filename().empty() && !ends_walk)) {
        ec = FileRefusal::NotAFile;
        return file;
      }
      if (fs::path(*target).is_absolute() && !start_walk(true, folder, where, ec)) return file;
      walk.linked = true;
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
    if (walk.linked) file.path = where / name;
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
      if (errno != ENOENT) {
        ec = system_error_code();
        return file;
      }
      file.name = name;
      file.folder.emplace(hold(walk, named.parent_path()));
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
    file.name = name;
    file.folder.emplace(hold(walk, named.parent_path()));
    return file;
  }
  if (want_folder) {
    file.folder.emplace(hold(walk, named));
    return file;
  }
  ec = FileRefusal::NotAFile;
  return file;
}

CheckedFile nothing_at(const fs::path& named) {
  CheckedFile file;
  file.path = named;
  return file;
}

// A walk from the root for an absolute path, else from the current folder.
CheckedFile walk_path(const fs::path& path, const fs::path& named, bool want_folder, const OpenRules& rules,
                      std::error_code& ec) {
  ec.clear();
  Walk walk;
  push_names(path, walk.rest);
  if (!start_walk(path.is_absolute(), walk.folder, walk.where, ec)) return nothing_at(named);
  return walk_names(std::move(walk), named, want_folder, rules, ec);
}

}  // namespace

CheckedFile open_checked(const fs::path& path, const OpenRules& rules, std::error_code& ec) {
  ec.clear();
  if (path.relative_path().empty() || path.filename().empty()) {
    ec = FileRefusal::NotAFile;  // a folder's name
    return nothing_at(path);
  }
  return walk_path(path, path, false, rules, ec);
}

CheckedFile open_checked_in(const FolderHandle& folder, const std::string& name, const OpenRules& rules,
                            std::error_code& ec) {
  ec.clear();
  const fs::path named = folder.named(name);
  if (name.empty() || name.find('/') != std::string::npos) {
    ec = FileRefusal::NotAFile;  // one name in the folder, never a path beyond it
    return nothing_at(named);
  }
  Walk walk;
  walk.folder.reset(::openat(folder.fd(), ".", kFolderFlags));
  walk.where = folder.path();
  walk.rest.push_back(name);
  if (walk.folder.fd < 0) {
    ec = system_error_code();
    return nothing_at(named);
  }
  return walk_names(std::move(walk), named, false, rules, ec);
}

std::optional<FolderHandle> open_folder_checked(const fs::path& path, std::error_code& ec) {
  CheckedFile reached = walk_path(path.empty() ? fs::path(".") : path, path, true, OpenRules{}, ec);
  if (ec) return std::nullopt;
  return std::move(reached.folder);
}

std::optional<FolderHandle> open_parent_checked(const fs::path& file, std::error_code& ec) {
  // A bare name is the current folder's, named in messages as it was given (without "./").
  return open_folder_checked(file.parent_path(), ec);
}

}  // namespace morbi::platform
