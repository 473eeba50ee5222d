// Opening a file by its rules: the walk from the root (or the current folder) one name at a
// time, each link on the way checked before it is followed, and the file checked once more after
// it is opened. The walk ends holding the file's folder open, so what is done there afterwards
// is done relative to the folder that was checked.
#include "platform/files.h"

#include <cerrno>
#include <cstdint>
#include <utility>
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

// What one step of a walk leaves: the walk goes on to the next name, it is done (the file
// opened, or known missing, or the folder held), or it is refused with its error code set.
enum class Step : std::uint8_t { Continue, Done, Refuse };

// A walk to the end of `walk.rest`, one step per kind of name: "." and "..", a link, a folder on
// the way, and the last name, which is the file to open (refused when it is a folder), or with
// `want_folder` one more folder to hold. `named` is the path as the caller named it, for
// messages.
class NameWalk {
 public:
  NameWalk(Walk walk, const fs::path& named, bool want_folder, const OpenRules& rules, std::error_code& ec)
      : walk_(std::move(walk)), named_(named), want_folder_(want_folder), rules_(rules), ec_(ec) {
    ec_.clear();
    file_.path = named;
  }

  CheckedFile run() {
    for (int step = 0; !walk_.rest.empty(); ++step) {
      if (step > kMostWalkSteps) {
        refuse(std::make_error_code(std::errc::too_many_symbolic_link_levels));
        return std::move(file_);
      }
      if (next_name() != Step::Continue) return std::move(file_);
    }
    if (want_folder_) {
      file_.folder.emplace(hold(walk_, named_));
    } else {
      refuse(FileRefusal::NotAFile);
    }
    return std::move(file_);
  }

 private:
  Step refuse(std::error_code code) {
    ec_ = code;
    return Step::Refuse;
  }
  Step refuse_by_errno() { return refuse(system_error_code()); }
  // The name is looked at again on the next step: it changed between two looks.
  Step look_again(const std::string& name) {
    walk_.rest.push_back(name);
    return Step::Continue;
  }

  Step next_name() {
    const std::string name = walk_.rest.back();
    walk_.rest.pop_back();
    const bool last = walk_.rest.empty() && !want_folder_;
    if (name == ".") return last ? refuse(FileRefusal::NotAFile) : Step::Continue;
    if (name == "..") return dot_dot(last);
    struct stat folder_status {};
    if (::fstat(walk_.folder.fd, &folder_status) != 0) return refuse_by_errno();
    // What stands at the name, before anything is opened: a device is never opened at all.
    struct stat at_name {};
    if (::fstatat(walk_.folder.fd, name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return refuse_by_errno();
      return missing(name);
    }
    if (S_ISLNK(at_name.st_mode)) return link(name, folder_status);
    if (!last) return folder_on_the_way(name, at_name);
    return last_name(name, at_name, folder_status);
  }

  // "..": one folder up, as the path names it.
  Step dot_dot(bool last) {
    if (last) return refuse(FileRefusal::NotAFile);
    walk_.folder.reset(::openat(walk_.folder.fd, "..", kFolderFlags));
    if (walk_.folder.fd < 0) return refuse_by_errno();
    fs::path& where = walk_.where;
    where = where.empty() || where.filename() == ".." ? where / ".."
            : where.has_relative_path()               ? where.parent_path()
                                                      : where;
    return Step::Continue;
  }

  // Every link on the way is checked, a folder's as much as the file's: whoever made it chose
  // where this account's game reads and writes. Its target's names take its place.
  Step link(const std::string& name, const struct stat& folder_status) {
    std::optional<std::string> target;
    if (!read_trusted_link(walk_.folder.fd, folder_status, name, target, ec_)) return Step::Refuse;
    if (!target) return look_again(name);  // replaced meanwhile
    if (++links_ > kMostLinks) return refuse(std::make_error_code(std::errc::too_many_symbolic_link_levels));
    // A target ending in '/' names a folder: refused where a file is wanted, taken where the
    // walk ends at the folder itself.
    const bool ends_walk = walk_.rest.empty() && want_folder_;
    push_names(*target, walk_.rest);
    if (target->empty() || (fs::path(*target).filename().empty() && !ends_walk)) return refuse(FileRefusal::NotAFile);
    if (fs::path(*target).is_absolute() && !start_walk(true, walk_.folder, walk_.where, ec_)) return Step::Refuse;
    walk_.linked = true;
    return Step::Continue;
  }

  // A folder on the way, held in place of the one it is in.
  Step folder_on_the_way(const std::string& name, const struct stat& at_name) {
    if (!S_ISDIR(at_name.st_mode)) return refuse(std::make_error_code(std::errc::not_a_directory));
    OwnedFd next(::openat(walk_.folder.fd, name.c_str(), kFolderFlags | O_NOFOLLOW));
    if (next.fd < 0 && (errno == ELOOP || errno == ENOTDIR)) return look_again(name);  // became a link meanwhile
    if (next.fd < 0) return refuse_by_errno();
    walk_.folder.reset(next.release());
    walk_.where /= name;
    return Step::Continue;
  }

  // No file: it is made under this name, in the folder held, where the trusted links lead.
  Step missing(const std::string& name) {
    if (walk_.linked) file_.path = walk_.where / name;
    file_.name = name;
    file_.folder.emplace(hold(walk_, named_.parent_path()));
    return Step::Done;
  }

  // The file itself: checked by what stands at its name, opened without following a link or
  // waiting, and checked again by what was opened.
  Step last_name(const std::string& name, const struct stat& at_name, const struct stat& folder_status) {
    const int folder = walk_.folder.fd;
    if (walk_.linked) file_.path = walk_.where / name;
    if (const std::optional<FileRefusal> refused = refusal_for(at_name, folder_status, rules_)) return refuse(*refused);
    if (pseudo_file_system(folder)) return refuse(FileRefusal::NotAFile);
    const int no_wait = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    OwnedFd opened(::openat(folder, name.c_str(), (rules_.write ? O_RDWR : O_RDONLY) | no_wait));
    if (opened.fd < 0 && rules_.write && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
      file_.write_error = errno;
      opened.fd = ::openat(folder, name.c_str(), O_RDONLY | no_wait);
    }
    if (opened.fd < 0) {
      if (errno == ELOOP) return look_again(name);  // became a link meanwhile
      if (errno != ENOENT) return refuse_by_errno();
      file_.name = name;
      file_.folder.emplace(hold(walk_, named_.parent_path()));
      return Step::Done;
    }
    // What was opened is checked again: the name may have been given to another file meanwhile.
    if (::fstat(opened.fd, &file_.status) != 0) return refuse_by_errno();
    if (const std::optional<FileRefusal> refused = refusal_for(file_.status, folder_status, rules_))
      return refuse(*refused);
    // A file of the kernel's own (a log that waits for news, a setting) looks regular, but is
    // none: it stays unread. O_NONBLOCK stays set: it changes nothing for a real file.
    if (pseudo_file_system(opened.fd)) return refuse(FileRefusal::NotAFile);
    file_.fd = opened.release();
    file_.name = name;
    file_.folder.emplace(hold(walk_, named_.parent_path()));
    return Step::Done;
  }

  Walk walk_;
  const fs::path& named_;
  bool want_folder_;
  const OpenRules& rules_;
  std::error_code& ec_;
  CheckedFile file_;
  int links_ = 0;
};

CheckedFile walk_names(Walk walk, const fs::path& named, bool want_folder, const OpenRules& rules,
                       std::error_code& ec) {
  return NameWalk(std::move(walk), named, want_folder, rules, ec).run();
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
