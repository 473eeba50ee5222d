// Listing and syncing a held folder: both open the held folder itself again ("." relative to
// it), never its path.
#include "platform/folder_handle.h"

#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace morbi::platform {

std::vector<std::string> names_in_folder(const FolderHandle& folder, std::error_code& ec) {
  ec.clear();
  std::vector<std::string> names;
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    ec = system_error_code();
    return names;
  }
  DIR* listing = ::fdopendir(fd);  // owns fd from here on
  if (listing == nullptr) {
    ec = system_error_code();
    ::close(fd);
    return names;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) ec = system_error_code();
  ::closedir(listing);
  return names;
}

void sync_folder(const FolderHandle& folder) {
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace morbi::platform
