// Replacing a shared file so that no writer's change is lost and no reader sees half of one:
// an exclusive advisory lock on the file itself, a temporary file renamed over it with the old
// file's mode, owner and group, and a rewrite in place where a rename would break a hard link
// or the folder takes no new file. Every step after the file's check is made relative to its
// folder, held open from the check; what the bytes mean is the caller's.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

#include "platform/folder_handle.h"

namespace morbi::platform {

/// How a file was replaced: renamed over, or rewritten in place and why.
enum class Replaced : std::uint8_t {
  Renamed,
  InPlaceHardLinked,  // a rename would leave its other names with the old contents
  InPlaceOwner,       // another account's: a new file would be this account's
  InPlaceGroup,       // of a group this account is not in: a new file could not have it
  InPlaceFolder,      // its folder takes no new file or no rename
};

/// An existing regular file, open and locked (fcntl on the file itself: exclusive when it can be
/// written, shared when it can only be read), with its bytes as read under the lock.
class LockedFile {
 public:
  /// Opens `target` by the rules of open_checked (files.h) for a shared board, and waits up to
  /// `wait` for the lock; a file renamed over it meanwhile is opened again. When there is no
  /// such file, exists() is false, ec clear and path() where it is to be made. When the lock is
  /// not had in time, the file is read anyway and locked() is false: lock_busy() when another
  /// game holds it, not when the disk takes no locks.
  static LockedFile open(const std::filesystem::path& target, std::chrono::milliseconds wait, std::error_code& ec);

  LockedFile(LockedFile&& other) noexcept;
  LockedFile& operator=(LockedFile&& other) noexcept;
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile();

  bool exists() const { return fd_ >= 0; }
  bool locked() const { return locked_; }
  bool lock_busy() const { return lock_busy_; }
  bool writable() const { return write_error_ == 0; }
  /// The file's own name (after the links followed) and its status when it was opened.
  const std::filesystem::path& path() const { return target_; }
  const struct stat& status() const { return stat_; }
  const std::string& bytes() const { return bytes_; }
  /// The folder the file is in (or, when there is none, is to be made in), held open since it
  /// was checked, and the file's name in it; no folder only when the open failed.
  const std::optional<FolderHandle>& folder() const { return folder_; }
  const std::string& name() const { return name_; }

  /// New contents. Normally a temporary file beside it, written, synced and renamed over it,
  /// with the old mode, owner and group. In place (written from the start, cut to the new
  /// length, synced) when the file has other hard links, or the old owner and group cannot be
  /// given to a new file (another account's board), or its folder refuses a temporary file or
  /// the rename (no write or sticky permission, a full disk); then a copy of the new contents
  /// is kept beside it while it is rewritten, where the folder allows, and a failed rewrite
  /// puts the old contents back.
  std::optional<Replaced> replace(std::string_view bytes, std::error_code& ec);

 private:
  LockedFile() = default;
  bool rewrite_in_place(std::string_view bytes, std::error_code& ec);
  std::optional<Replaced> rewritten_in_place(std::string_view bytes, Replaced why, std::error_code& ec);
  void close();

  int fd_ = -1;
  bool locked_ = false;
  bool lock_busy_ = false;
  int write_error_ = 0;  // why the file could only be opened for reading
  struct stat stat_ {};
  std::filesystem::path target_;
  std::string bytes_;
  std::optional<FolderHandle> folder_;
  std::string name_;
};

/// Creates `target` with `bytes` when no file has that name (not even a link): a temporary file
/// beside it, linked into place, so the file is never seen half-written. file_exists when one
/// appeared meanwhile. With `mode`, the file gets exactly that mode; otherwise 0666 less umask.
/// With `group`, the file is given that group before its mode; when it cannot be (the account
/// is not of that group), the mode keeps only the owner's bits.
bool create_new(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode,
                std::error_code& ec, std::optional<gid_t> group = std::nullopt);
/// The same for the file `name` of a held folder.
bool create_new(const FolderHandle& folder, const std::string& name, std::string_view bytes, std::optional<mode_t> mode,
                std::error_code& ec, std::optional<gid_t> group = std::nullopt);

/// Replaces `target` with `bytes` through a temporary file renamed over it, without a lock: for
/// files only this process writes (the tools' outputs).
bool replace_atomically(const std::filesystem::path& target, std::string_view bytes, std::error_code& ec);
/// The same for the file `name` of a held folder.
bool replace_atomically(const FolderHandle& folder, const std::string& name, std::string_view bytes,
                        std::error_code& ec);

}  // namespace morbi::platform
