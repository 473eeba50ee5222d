// A folder held open from the moment the checked walk reached it: every later step (a new
// file, a rename, a copy set aside, a removal) names its files relative to the held folder, so
// an account that swaps a folder on the way after the check changes nothing of where they go.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/descriptors.h"

namespace morbi::platform {

class FolderHandle {
 public:
  /// `path` is the folder as the walk named it, for messages only: nothing is opened by it.
  FolderHandle(OwnedFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}

  int fd() const { return fd_.fd; }
  const std::filesystem::path& path() const { return path_; }
  /// A file of the folder as a path, for messages.
  std::filesystem::path named(std::string_view name) const { return path_ / std::filesystem::path(name); }

 private:
  OwnedFd fd_;
  std::filesystem::path path_;
};

/// Opens the folder `path` by the walk of open_checked (files.h): every link on the way passes
/// the same owner rule before it is followed, else UnsafeLink.
std::optional<FolderHandle> open_folder_checked(const std::filesystem::path& path, std::error_code& ec);

/// The folder that holds `file` (the current folder for a bare name), opened as above.
std::optional<FolderHandle> open_parent_checked(const std::filesystem::path& file, std::error_code& ec);

/// The names in the held folder ("." and ".." left out); empty with ec set when it cannot be
/// listed.
std::vector<std::string> names_in_folder(const FolderHandle& folder, std::error_code& ec);

/// Flushes the folder's entries (a new name, a rename) to the disk. Without it the change
/// stands; only its durability across a power cut is less sure.
void sync_folder(const FolderHandle& folder);

}  // namespace morbi::platform
