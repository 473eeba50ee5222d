// Reading the whole of a file opened by the rules.
#include <cstddef>

#include <unistd.h>

#include "platform/descriptors.h"
#include "platform/files.h"

namespace morbi::platform {
namespace fs = std::filesystem;
namespace {

// Bytes read at a time: a data file is a few hundred bytes, a picture some kilobytes.
constexpr std::size_t kReadChunk = 8192;

// What read_file takes at the most: the largest of the program's own files (a picture, a key
// record, a transcript) is some hundred kilobytes, and more than this is no file of the game's.
constexpr std::size_t kLargestReadFile = std::size_t{16} << 20;

}  // namespace

bool read_whole(int fd, std::string& out, std::size_t largest, std::error_code& ec) {
  ec.clear();
  out.clear();
  char buffer[kReadChunk];
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ec = system_error_code();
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

namespace {

std::optional<std::string> read_opened(const CheckedFile& file, const OpenRules& rules, std::error_code& ec) {
  if (file.fd < 0) {
    if (!ec) ec = std::make_error_code(std::errc::no_such_file_or_directory);
    return std::nullopt;
  }
  OwnedFd fd(file.fd);
  std::string bytes;
  if (!read_whole(fd.fd, bytes, rules.largest, ec)) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<std::string> read_checked(const fs::path& path, const OpenRules& rules, std::error_code& ec) {
  return read_opened(open_checked(path, rules, ec), rules, ec);
}

std::optional<std::string> read_checked_in(const FolderHandle& folder, const std::string& name, const OpenRules& rules,
                                           std::error_code& ec) {
  return read_opened(open_checked_in(folder, name, rules, ec), rules, ec);
}

std::optional<std::string> read_file(const fs::path& path, std::string* error) {
  std::error_code ec;
  OpenRules rules;
  rules.others_files = true;
  rules.largest = kLargestReadFile;
  std::optional<std::string> bytes = read_checked(path, rules, ec);
  if (!bytes && error) *error = "cannot read " + path.string() + " (" + ec.message() + ")";
  return bytes;
}

}  // namespace morbi::platform
