#include "platform/locked_replace.h"

#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptors.h"
#include "platform/files.h"
#include "platform/temporary_files.h"

namespace morbi::platform {
namespace fs = std::filesystem;
namespace {

// Another game may rename its new board over the one just opened, while this one waits for the
// lock: the file that has the name then is opened again. Each round means a save completed by
// another game, so a thousand rounds are far more than a class of games saving at once.
constexpr int kMostReopens = 1000;

// The naps between two tries for a busy lock: at least half a millisecond, and up to 2.5 ms more
// so several waiting games do not wake in step. A save holds the lock for about a millisecond.
constexpr unsigned kShortestNapUs = 500;
constexpr unsigned kNapSpreadUs = 2500;
// A prime, so that the rounds of one game walk through the spread before they repeat.
constexpr unsigned kNapStride = 7919;

bool write_at(int fd, std::string_view bytes, off_t offset) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

enum class Lock : std::uint8_t { Had, Busy, Unsupported };

// One try for a lock on the whole file. Locks of the open file (Linux) are not dropped when
// some other descriptor of the same file is closed; elsewhere the process's own locks serve.
Lock try_lock(int fd, bool exclusive) {
  struct flock lock {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return Lock::Had;
  if (errno != EINVAL) return errno == EAGAIN || errno == EACCES ? Lock::Busy : Lock::Unsupported;
  lock.l_pid = 0;
#endif
  if (::fcntl(fd, F_SETLK, &lock) == 0) return Lock::Had;
  return errno == EAGAIN || errno == EACCES ? Lock::Busy : Lock::Unsupported;
}

Lock wait_for_lock(int fd, bool exclusive, std::chrono::steady_clock::time_point deadline) {
  for (unsigned round = 0;; ++round) {
    const Lock lock = try_lock(fd, exclusive);
    if (lock != Lock::Busy || std::chrono::steady_clock::now() >= deadline) return lock;
    // Short, uneven naps, so several waiting games do not wake in step.
    std::this_thread::sleep_for(std::chrono::microseconds(
        kShortestNapUs + (round * kNapStride + static_cast<unsigned>(::getpid())) % kNapSpreadUs));
  }
}

// The folder cannot take a new file or the rename, but the file itself may still be rewritten.
bool folder_refuses(int e) { return e == EACCES || e == EPERM || e == ENOSPC || e == EDQUOT; }

// A temporary file beside `name` in the held folder holding `bytes`, synced; `prepare` runs on
// its descriptor before the sync (to give it the old file's mode). Its name, or nothing with
// errno set on failure.
template <typename Prepare>
std::optional<std::string> write_temporary(const FolderHandle& folder, const std::string& name, std::string_view bytes,
                                           mode_t mode, Prepare prepare) {
  const std::string temp = temporary_name(fs::path(name)).string();
  const int fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::nullopt;
  int why = 0;
  if (!write_at(fd, bytes, 0)) why = errno;
  if (why == 0) prepare(fd);
  if (why == 0 && ::fsync(fd) != 0) why = errno;
  if (::close(fd) != 0 && why == 0) why = errno;
  if (why != 0) {
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    errno = why;
    return std::nullopt;
  }
  return temp;
}

}  // namespace

LockedFile::LockedFile(LockedFile&& other) noexcept { *this = std::move(other); }

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this == &other) return *this;
  close();
  fd_ = other.fd_;
  locked_ = other.locked_;
  lock_busy_ = other.lock_busy_;
  write_error_ = other.write_error_;
  stat_ = other.stat_;
  target_ = std::move(other.target_);
  bytes_ = std::move(other.bytes_);
  folder_ = std::move(other.folder_);
  name_ = std::move(other.name_);
  other.fd_ = -1;
  return *this;
}

LockedFile::~LockedFile() { close(); }

void LockedFile::close() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
  fd_ = -1;
}

LockedFile LockedFile::open(const fs::path& target, std::chrono::milliseconds wait, std::error_code& ec) {
  ec.clear();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  OpenRules rules;
  rules.write = true;
  rules.others_files = true;  // a board shared by a class belongs to whoever made it
  for (int attempt = 0; attempt < kMostReopens; ++attempt) {
    LockedFile file;
    CheckedFile opened = open_checked(target, rules, ec);
    file.fd_ = opened.fd;
    file.stat_ = opened.status;
    file.write_error_ = opened.write_error;
    file.target_ = opened.path;
    file.folder_ = std::move(opened.folder);
    file.name_ = opened.name;
    if (file.fd_ < 0) return file;
    const Lock lock = wait_for_lock(file.fd_, file.write_error_ == 0, deadline);
    file.locked_ = lock == Lock::Had;
    file.lock_busy_ = lock == Lock::Busy;
    // Another game may have renamed its new file over this one while we waited: the lock on the
    // old one guards nothing, so the file that has the name now is opened again.
    struct stat now {};
    const bool same = ::fstatat(file.folder_->fd(), file.name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_ino == file.stat_.st_ino && now.st_dev == file.stat_.st_dev;
    if (!same) continue;
    file.stat_ = now;
    if (!read_whole(file.fd_, file.bytes_, rules.largest, ec)) file.close();
    return file;
  }
  ec = std::make_error_code(std::errc::resource_unavailable_try_again);
  return LockedFile{};
}

std::optional<Replaced> LockedFile::replace(std::string_view bytes, std::error_code& ec) {
  ec.clear();
  if (fd_ < 0 || !folder_) {
    ec = std::make_error_code(std::errc::bad_file_descriptor);
    return std::nullopt;
  }
  if (write_error_ != 0) {
    ec = system_error_code(write_error_);
    return std::nullopt;
  }
  // A rename would leave the other names of a hard-linked file with the old contents.
  if (stat_.st_nlink > 1) return rewritten_in_place(bytes, Replaced::InPlaceHardLinked, ec);

  const FolderHandle& folder = *folder_;
  remove_stale_temporaries(folder, name_);
  bool owner_kept = true;
  const std::optional<std::string> temp = write_temporary(folder, name_, bytes, 0600, [&](int fd) {
    // The old owner, group and mode, so the other accounts of a shared folder can still write
    // the file and the board stays its owner's.
    owner_kept = ::fchown(fd, stat_.st_uid, stat_.st_gid) == 0;
    (void)::fchmod(fd, stat_.st_mode & 0777);
  });
  if (temp && !owner_kept) {
    // Another account's board (a teacher's in a class folder): a new file would be this
    // player's, who could then swap anything in its place; it is rewritten where it is.
    ::unlinkat(folder.fd(), temp->c_str(), 0);
    return rewritten_in_place(bytes, stat_.st_uid != ::geteuid() ? Replaced::InPlaceOwner : Replaced::InPlaceGroup, ec);
  }
  if (!temp) {
    const int e = errno;
    if (folder_refuses(e)) return rewritten_in_place(bytes, Replaced::InPlaceFolder, ec);
    ec = system_error_code(e);
    return std::nullopt;
  }
  if (::renameat(folder.fd(), temp->c_str(), folder.fd(), name_.c_str()) != 0) {
    const int e = errno;
    ::unlinkat(folder.fd(), temp->c_str(), 0);
    if (folder_refuses(e)) return rewritten_in_place(bytes, Replaced::InPlaceFolder, ec);
    ec = system_error_code(e);
    return std::nullopt;
  }
  sync_folder(folder);
  return Replaced::Renamed;
}

std::optional<Replaced> LockedFile::rewritten_in_place(std::string_view bytes, Replaced why, std::error_code& ec) {
  if (!rewrite_in_place(bytes, ec)) return std::nullopt;
  return why;
}

bool LockedFile::rewrite_in_place(std::string_view bytes, std::error_code& ec) {
  // The new contents are kept whole beside the file while it is rewritten, where the folder
  // takes a file; otherwise only in memory, with the old contents to put back.
  const std::optional<std::string> backup = write_temporary(*folder_, name_, bytes, 0600, [](int) {});
  // Written from the start and only then cut to length: a stop in between leaves the new
  // records followed by the old file's tail, never an empty file.
  const bool written =
      write_at(fd_, bytes, 0) && ::ftruncate(fd_, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd_) == 0;
  if (written) {
    if (backup) ::unlinkat(folder_->fd(), backup->c_str(), 0);
    return true;
  }
  ec = system_error_code(errno);
  const bool restored =
      write_at(fd_, bytes_, 0) && ::ftruncate(fd_, static_cast<off_t>(bytes_.size())) == 0 && ::fsync(fd_) == 0;
  if (backup && restored) ::unlinkat(folder_->fd(), backup->c_str(), 0);
  return false;
}

bool create_new(const fs::path& target, std::string_view bytes, std::optional<mode_t> mode, std::error_code& ec,
                std::optional<gid_t> group) {
  const std::optional<FolderHandle> folder = open_parent_checked(target, ec);
  return folder && create_new(*folder, target.filename().string(), bytes, mode, ec, group);
}

bool create_new(const FolderHandle& folder, const std::string& name, std::string_view bytes, std::optional<mode_t> mode,
                std::error_code& ec, std::optional<gid_t> group) {
  ec.clear();
  remove_stale_temporaries(folder, name);
  const mode_t created = group ? 0600 : mode.value_or(0666);  // no wider before its group is right
  const std::optional<std::string> temp = write_temporary(folder, name, bytes, created, [&](int fd) {
    const bool grouped = !group || ::fchown(fd, static_cast<uid_t>(-1), *group) == 0;
    if (mode) (void)::fchmod(fd, grouped ? *mode : *mode & 0600);
  });
  if (!temp) {
    ec = system_error_code(errno);
    return false;
  }
  const int at = folder.fd();
  if (::linkat(at, temp->c_str(), at, name.c_str(), 0) == 0) {
    ::unlinkat(at, temp->c_str(), 0);
    sync_folder(folder);
    return true;
  }
  const int e = errno;
  if (e == EEXIST) {
    ::unlinkat(at, temp->c_str(), 0);
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  // A file system without hard links: a rename puts the whole file in place all the same.
  if ((e == EPERM || e == EOPNOTSUPP || e == EMLINK) && ::renameat(at, temp->c_str(), at, name.c_str()) == 0) {
    sync_folder(folder);
    return true;
  }
  ::unlinkat(at, temp->c_str(), 0);
  ec = system_error_code(e);
  return false;
}

bool replace_atomically(const fs::path& target, std::string_view bytes, std::error_code& ec) {
  const std::optional<FolderHandle> folder = open_parent_checked(target, ec);
  return folder && replace_atomically(*folder, target.filename().string(), bytes, ec);
}

bool replace_atomically(const FolderHandle& folder, const std::string& name, std::string_view bytes,
                        std::error_code& ec) {
  ec.clear();
  const std::optional<std::string> temp = write_temporary(folder, name, bytes, 0666, [](int) {});
  if (!temp) {
    ec = system_error_code(errno);
    return false;
  }
  if (::renameat(folder.fd(), temp->c_str(), folder.fd(), name.c_str()) != 0) {
    ec = system_error_code(errno);
    ::unlinkat(folder.fd(), temp->c_str(), 0);
    return false;
  }
  sync_folder(folder);
  return true;
}

}  // namespace morbi::platform
