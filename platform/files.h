// Files on a POSIX system, opened so that no other account can turn them against this one: a
// symbolic link is followed only where its owner may be trusted, the file itself is opened
// without following a link or waiting on a pipe or a device, and what was opened is checked
// (a regular file, its owner, its size) before a byte of it is read. The replacing, locking and
// copying aside of the leaderboard are in locked_replace.h and aside_copies.h.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "platform/folder_handle.h"

namespace morbi::platform {

/// Why a file was refused before anything was read from it or written to it; an error code of
/// its own category, so each one reads as a clear reason.
enum class FileRefusal : int {
  UnsafeLink = 1,  // a link planted by another account, or a hard link in a folder others write
  NotAFile,        // a folder, a pipe, a device in the file's place
  TooLarge,        // larger than any file of this kind can be
  NotOwn,          // another account's file where only this account's or root's is used
};
std::error_code make_error_code(FileRefusal refusal);
/// The refusal an error code stands for, when it is one.
std::optional<FileRefusal> refusal_of(const std::error_code& ec);

/// The data files (the leaderboard, the settings) are a few hundred bytes: anything over this
/// is no such file.
inline constexpr std::size_t kLargestDataFile = 64 * 1024;

/// What a file must be to be opened.
struct OpenRules {
  bool write = false;         // open for reading and writing where this account may
  bool others_files = false;  // another account's file may be used (a shared board)
  std::size_t largest = kLargestDataFile;
};

/// A file opened by open_checked.
struct CheckedFile {
  int fd = -1;                 // -1 when there is no such file (nor a trusted link to one)
  struct stat status {};       // of the open file
  std::filesystem::path path;  // the file's own name, after the links followed; a missing file is made here
  int write_error = 0;         // with rules.write: why it could only be opened for reading
  /// The folder the file is in (or is to be made in), held open from the walk, and the file's
  /// name in it: set when the file was opened and when there is no such file.
  std::optional<FolderHandle> folder;
  std::string name;
};

/// Opens `path` by the rules, walking it one name at a time from the root (or the current
/// folder). Every symbolic link met on the way, a folder's as much as the file's and those of a
/// link's target, is followed only when it belongs to this account, or to root outside a folder
/// every account may write, or to the owner of a sticky folder that every account may write,
/// the one the link is in, when that is root (never to another ordinary account); any other is
/// refused as UnsafeLink. The file itself is opened without following a link and without
/// waiting (a pipe, a device; it stays non-blocking, which changes nothing for a real file),
/// and refused unless it is a regular file of at most rules.largest bytes, on a disk and not
/// in a file system of the kernel's (/proc, /sys), this account's or root's (any account's
/// with rules.others_files), and not hard-linked in a folder another account may write.
/// No file: fd -1, ec clear.
CheckedFile open_checked(const std::filesystem::path& path, const OpenRules& rules, std::error_code& ec);

/// Opens the file `name` of a held folder by the same rules (a link there is followed only as
/// the walk would follow it).
CheckedFile open_checked_in(const FolderHandle& folder, const std::string& name, const OpenRules& rules,
                            std::error_code& ec);

/// The whole of a file opened by open_checked_in, at most rules.largest bytes.
std::optional<std::string> read_checked_in(const FolderHandle& folder, const std::string& name, const OpenRules& rules,
                                           std::error_code& ec);

/// The whole of a file opened by open_checked, at most rules.largest bytes.
std::optional<std::string> read_checked(const std::filesystem::path& path, const OpenRules& rules, std::error_code& ec);

/// The bytes from an open file's start, at most `largest` (file_too_large beyond).
bool read_whole(int fd, std::string& out, std::size_t largest, std::error_code& ec);

/// The whole file by the rules of a data file of this account's own, or nothing with the reason
/// in *error.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error);

}  // namespace morbi::platform

template <>
struct std::is_error_code_enum<morbi::platform::FileRefusal> : std::true_type {};
