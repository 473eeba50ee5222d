#include "hosts/desktop/desktop_files.h"

#include <unistd.h>

#include "hosts/desktop/file_faults.h"
#include "platform/aside_copies.h"
#include "platform/files.h"
#include "platform/locked_replace.h"

namespace morbi {
namespace fs = std::filesystem;
namespace {

std::string because(const std::error_code& ec) {
  if (ec == std::errc::resource_unavailable_try_again) return "another game holds its lock";
  return ec.message();
}

// A copy set aside gets the file's own mode, never wider. Another account's board (a teacher's,
// reset or found damaged by a student's game) is copied as this account's file with the
// board's group and its group's read, so the board's owner and group still read the old board
// and the others never more than the board gave them; without that group, for this account alone.
struct AsideMode {
  mode_t mode;
  std::optional<gid_t> group;
};
AsideMode aside_mode(const struct stat& st) {
  if (st.st_uid == ::geteuid()) return {static_cast<mode_t>(st.st_mode & 0666), std::nullopt};
  return {static_cast<mode_t>(st.st_mode & 0640), st.st_gid};
}

FileUpdate failed(const std::string& what, const std::error_code& ec, FileUpdate so_far = {}) {
  so_far.ok = false;
  so_far.fault = fault_of(ec);
  so_far.detail = what + " (" + because(ec) + ")";
  return so_far;
}

}  // namespace

FileUpdate update_desktop_file(const fs::path& path, const FileChanger& change, std::chrono::milliseconds lock_wait) {
  std::error_code ec;
  for (int attempt = 0; attempt < 100; ++attempt) {
    platform::LockedFile file = platform::LockedFile::open(path, lock_wait, ec);
    const fs::path& target = file.path();
    const std::string where =
        target.empty() || target == path ? path.string() : target.string() + " (linked from " + path.string() + ")";
    if (ec) return failed("cannot read " + where, ec);
    FileUpdate result;
    // Everything from here on is made in the folder the checks held open, not by its path.
    if (!file.folder()) return failed("cannot read " + where, std::make_error_code(std::errc::bad_file_descriptor));
    const platform::FolderHandle& folder = *file.folder();
    if (!file.exists()) {
      const FileChange wanted = change(std::nullopt);
      if (!wanted.bytes) return result;
      if (platform::create_new(folder, file.name(), *wanted.bytes, std::nullopt, ec)) {
        result.written = true;
        return result;
      }
      if (ec == std::errc::file_exists) continue;  // another game made it first: build on theirs
      return failed("cannot create " + where, ec);
    }
    result.existed = true;
    result.lock_missed = !file.locked() && !file.lock_busy();
    const FileChange wanted = change(file.bytes());
    // Another game holds the lock: writing now could lose its result, so nothing is written
    // (nor copied) and the caller keeps its own for the next try.
    if (file.lock_busy() && file.writable() && wanted.bytes)
      return failed("cannot write " + where, std::make_error_code(std::errc::resource_unavailable_try_again), result);
    if (wanted.copy) {
      const AsideMode mode = aside_mode(file.status());
      const std::optional<platform::AsideCopyMade> copy =
          platform::copy_aside(folder, file.name(), wanted.copy->kind, wanted.copy->stamp, file.bytes(),
                               wanted.copy->once, mode.mode, ec, mode.group);
      if (!copy) return failed("cannot copy " + where + " aside", ec, result);
      result.copy = copy->path.string();
      result.copy_made = copy->made;
    }
    if (!wanted.bytes) return result;
    const std::optional<platform::Replaced> replaced = file.replace(*wanted.bytes, ec);
    if (!replaced) return failed("cannot write " + where, ec, result);
    result.written = true;
    result.in_place = *replaced != platform::Replaced::Renamed;
    result.in_place_why = in_place_why_of(*replaced);
    return result;
  }
  return failed("cannot create " + path.string(), std::make_error_code(std::errc::file_exists));
}

}  // namespace morbi
