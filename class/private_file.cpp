/*
 * Reads and writes small files that must belong to the server's own account and be closed to all
 * others, by name within an already opened folder. A value is read back only after its open
 * descriptor passes the ownership and mode checks; a new one is written beside the old and renamed
 * over it. The teacher's secret is built on this: kept from one run to the next, and made when
 * absent or when renewal is asked for. Failures travel up as text, which only the last step turns
 * into an exception.
 */
#include "class/private_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "class/sessions.h"
#include "platform/descriptors.h"

namespace morbi::classroom {

// Examines the open descriptor, not the path, so the answer holds for the very file the caller
// goes on to use, even if the name is pointed elsewhere meanwhile. Empty means it passed.
std::string not_private(int fd, const std::string& name) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return name + " cannot be examined (" + std::strerror(errno) + ")";
  if (!S_ISREG(st.st_mode)) return name + " is not a regular file";
  if (st.st_uid != ::geteuid()) return name + " belongs to another account";
  if (st.st_nlink != 1) return name + " has other hard links";
  // Any group or other bit refuses the file: 0640 & 077 leaves 040, and the message shows 640.
  if (st.st_mode & 077)
    return name + " may be read or written by other accounts (mode " + std::to_string((st.st_mode >> 6) & 7) +
           std::to_string((st.st_mode >> 3) & 7) + std::to_string(st.st_mode & 7) + "; only 600 is taken)";
  return "";
}

// The caller owns the descriptor returned and must close it; on -1 nothing stays open and `why`
// holds the reason.
int open_private(const platform::FolderHandle& folder, const std::string& name, std::string& why) {
  const std::string shown = folder.named(name).string();
  // O_NONBLOCK keeps the open from hanging on a pipe put under this name; not_private then refuses
  // it as no regular file.
  const int fd =
      ::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    why = "cannot open " + shown + " (" + std::strerror(errno) + (errno == ELOOP ? ": a symbolic link" : "") + ")";
    return -1;
  }
  why = not_private(fd, shown);
  if (!why.empty()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string replace_private(const platform::FolderHandle& folder, const std::string& name, std::string_view bytes) {
  const std::string shown = folder.named(name).string();
  const std::string temp = name + ".new";
  // A new file left by a run killed while it wrote it holds nothing anyone waits for.
  ::unlinkat(folder.fd(), temp.c_str(), 0);
  const int fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write " + shown + " (" + std::strerror(errno) + ")";
  platform::OwnedFd owned(fd);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Copied before unlinkat, which may change errno.
      const std::string why = std::strerror(errno);
      ::unlinkat(folder.fd(), temp.c_str(), 0);
      return "cannot write " + shown + " (" + why + ")";
    }
    done += static_cast<std::size_t>(n);
  }
  // The order matters: the bytes are synced before the rename, so the name leads to the old
  // contents or the whole new ones.
  if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0 ||
      ::renameat(folder.fd(), temp.c_str(), folder.fd(), name.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    return "cannot write " + shown + " (" + why + ")";
  }
  platform::sync_folder(folder);
  return "";
}

KeptValue kept_value(const platform::FolderHandle& folder, const std::string& name, std::size_t largest,
                     const std::function<bool(std::string_view)>& valid, const std::function<std::string()>& make,
                     bool renew) {
  KeptValue kept;
  const std::string shown = folder.named(name).string();
  if (!renew) {
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    // Only a missing file leads on to making a value; any other failure is returned, and the
    // existing file is left as it is.
    if (fd < 0 && errno != ENOENT) {
      kept.error =
          "cannot open " + shown + " (" + std::strerror(errno) + (errno == ELOOP ? ": a symbolic link" : "") + ")";
      return kept;
    }
    if (fd >= 0) {
      platform::OwnedFd owned(fd);
      kept.error = not_private(fd, shown);
      if (!kept.error.empty()) return kept;
      // One byte over the limit tells too long from just fitting: with 256, a longer file fills
      // all 257 and is refused below. The final newline counts towards the limit.
      std::string text(largest + 1, '\0');
      std::size_t got = 0;
      while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          kept.error = "cannot read " + shown + " (" + std::strerror(errno) + ")";
          return kept;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
      }
      text.resize(got);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (got > largest || !valid(text)) {
        kept.error = shown + " does not hold what the server keeps there; remove it and a new one is made";
        return kept;
      }
      kept.value = std::move(text);
      return kept;
    }
  }
  // The made value is not run through `valid`, so `make` must yield what `valid` accepts, or the
  // next run refuses the file.
  std::string value = make();
  kept.error = replace_private(folder, name, value + "\n");
  if (!kept.error.empty()) return kept;
  kept.value = std::move(value);
  kept.made = true;
  return kept;
}

TeacherSecret teacher_secret(const std::filesystem::path& board, bool renew) {
  TeacherSecret kept;
  kept.file = board;
  // Appended to the whole name: board.json gives board.json.class-secret.
  kept.file += ".class-secret";
  std::error_code ec;
  const std::optional<platform::FolderHandle> folder = platform::open_parent_checked(board, ec);
  if (!folder) throw std::runtime_error("cannot open the board's folder (" + ec.message() + ")");
  const auto valid = [](std::string_view text) {
    if (text.size() < 8 || text.size() > 200) return false;
    for (char c : text)
      if (c <= ' ' || c > '~') return false;
    return true;
  };
  const KeptValue value = kept_value(
      *folder, kept.file.filename().string(), 256, valid, [] { return random_hex(12); }, renew);
  if (!value.value) throw std::runtime_error("the teacher's secret: " + value.error);
  kept.secret = *value.value;
  kept.made = value.made;
  return kept;
}

}  // namespace morbi::classroom
