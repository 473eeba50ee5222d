#include "hosts/desktop/folder_files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <iostream>
#include <string>
#include <system_error>

#include "console/item_file.h"
#include "platform/aside_copies.h"
#include "platform/files.h"
#include "platform/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morbi {
namespace fs = std::filesystem;

namespace {

// The largest picture file: a whole screen as text numbers is some 64 KB.
constexpr std::size_t kLargestPicture = 1u << 20;

std::string unsaved_prefix(std::string_view name) { return std::string(name) + ".unsaved-"; }

constexpr std::string_view kTaken = ".taken-";

// Whether a game that runs now has taken this file of kept results ("<kept>.taken-<host>-<pid>"),
// so that two games starting together do not both place the same results. One taken by a game
// that no longer runs on this machine is free again; one taken on another machine sharing the
// folder, after a day.
bool taken_by_a_running_game(const std::string& file_name, const platform::FolderHandle& folder) {
  const std::size_t at = file_name.rfind(kTaken);
  if (at == std::string::npos) return false;
  const std::string owner = file_name.substr(at + kTaken.size());
  const std::size_t dash = owner.rfind('-');
  if (dash == std::string::npos) return false;
  long pid = 0;
  const std::string digits = owner.substr(dash + 1);
  if (std::from_chars(digits.data(), digits.data() + digits.size(), pid).ec != std::errc() || pid <= 0) return false;
  if (owner.substr(0, dash) == platform::this_host_name())
    return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
  struct stat st {};
  return ::fstatat(folder.fd(), file_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
         std::time(nullptr) - st.st_ctime < 24 * 3600;
}

}  // namespace

FileRead FolderFiles::read_picture(std::string_view name) const {
  FileRead read;
  std::string looked;
  platform::OpenRules rules;  // this account's own or root's, by the same checks as every data file
  rules.largest = kLargestPicture;
  for (const fs::path& dir : places_.picture_dirs) {
    const fs::path candidate = dir / fs::path(name);
    std::error_code ec;
    std::optional<std::string> bytes = platform::read_checked(candidate, rules, ec);
    if (bytes) {
      read.found = true;
      read.where = candidate.string();
      read.bytes = std::move(bytes);
      return read;
    }
    // Something is there that is not to be used: a later folder's picture is used instead.
    if (platform::refusal_of(ec))
      report_on_stderr("the picture " + candidate.string() + " is not used (" + ec.message() + ")");
    if (!looked.empty()) looked += ", ";
    looked += dir.string();
  }
  read.error = "cannot find the picture file '" + std::string(name) + "' (looked in: " + looked + ")";
  return read;
}

std::string FolderFiles::keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                                      std::string* why) const {
  std::error_code ec;
  if (places_.own_dir.empty()) {
    if (why) *why = "there is no data folder of the player's own";
    return {};
  }
  fs::create_directories(places_.own_dir, ec);
  // Made exclusively, for this account alone, never through a link, in the folder as checked.
  const std::optional<platform::FolderHandle> folder =
      ec ? std::nullopt : platform::open_folder_checked(places_.own_dir, ec);
  const std::optional<platform::AsideCopyMade> kept =
      folder ? platform::copy_aside(*folder, std::string(name), "unsaved", stamp, bytes, false, 0600, ec)
             : std::nullopt;
  if (!kept) {
    if (why) *why = "cannot write in " + places_.own_dir.string() + " (" + ec.message() + ")";
    return {};
  }
  return kept->path.string();
}

std::vector<KeptResults> FolderFiles::kept_unsaved(std::string_view name) const {
  std::vector<KeptResults> kept;
  if (places_.own_dir.empty()) return kept;
  const std::string prefix = unsaved_prefix(name);
  std::error_code ec;
  const std::optional<platform::FolderHandle> folder = platform::open_folder_checked(places_.own_dir, ec);
  if (!folder) return kept;
  std::vector<std::string> names;
  for (const std::string& file_name : platform::names_in_folder(*folder, ec))
    if (file_name.starts_with(prefix) && !taken_by_a_running_game(file_name, *folder)) names.push_back(file_name);
  const std::string mark = std::string(kTaken) + platform::this_host_name() + "-" + std::to_string(::getpid());
  for (const std::string& file_name : names) {
    // Taken by this game with a rename, which only one game can make.
    const std::string taken = file_name.substr(0, file_name.rfind(kTaken)) + mark;
    if (::renameat(folder->fd(), file_name.c_str(), folder->fd(), taken.c_str()) != 0) continue;
    std::error_code read_ec;
    std::optional<std::string> bytes = platform::read_checked_in(*folder, taken, platform::OpenRules{}, read_ec);
    if (bytes) kept.push_back({(places_.own_dir / taken).string(), std::move(*bytes)});
  }
  std::sort(kept.begin(), kept.end(), [](const KeptResults& a, const KeptResults& b) { return a.where < b.where; });
  return kept;
}

void FolderFiles::forget_kept(const std::string& where) const {
  const fs::path path(where);
  // Only a file of the kept kind in the player's own folder is removed.
  if (path.parent_path() != places_.own_dir || path.filename().string().find(".unsaved-") == std::string::npos) return;
  std::error_code ec;
  if (const std::optional<platform::FolderHandle> folder = platform::open_folder_checked(places_.own_dir, ec))
    ::unlinkat(folder->fd(), path.filename().c_str(), 0);
}

void report_on_stderr(std::string_view line) { std::cerr << "morbilantesca: " << line << "\n"; }

}  // namespace morbi
