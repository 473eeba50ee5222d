#include "console/desktop/folder_files.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <system_error>

#include "console/item_file.h"
#include "platform/aside_copies.h"
#include "platform/files.h"

namespace morbi {
namespace fs = std::filesystem;

namespace {

// The largest picture file: a whole screen as text numbers is some 64 KB.
constexpr std::size_t kLargestPicture = 1u << 20;

std::string unsaved_prefix(std::string_view name) { return std::string(name) + ".unsaved-"; }

}  // namespace

FileRead FolderFiles::read_picture(std::string_view name) const {
  FileRead read;
  std::string looked;
  OpenRules rules;  // this account's own or root's, by the same checks as every data file
  rules.largest = kLargestPicture;
  for (const fs::path& dir : places_.picture_dirs) {
    const fs::path candidate = dir / fs::path(name);
    std::error_code ec;
    std::optional<std::string> bytes = read_checked(candidate, rules, ec);
    if (bytes) {
      read.found = true;
      read.where = candidate.string();
      read.bytes = std::move(bytes);
      return read;
    }
    // Something is there that is not to be used: a later folder's picture is used instead.
    if (refusal_of(ec)) report_on_stderr("the picture " + candidate.string() + " is not used (" + ec.message() + ")");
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
  // Made exclusively, for this account alone, never through a link.
  const std::optional<platform::AsideCopyMade> kept =
      ec ? std::nullopt
         : platform::copy_aside(places_.own_dir / fs::path(name), "unsaved", stamp, bytes, false, 0600, ec);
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
  fs::directory_iterator it(places_.own_dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->path().filename().string().starts_with(prefix)) continue;
    std::error_code read_ec;
    std::optional<std::string> bytes = read_checked(it->path(), OpenRules{}, read_ec);
    if (bytes) kept.push_back({it->path().string(), std::move(*bytes)});
  }
  std::sort(kept.begin(), kept.end(), [](const KeptResults& a, const KeptResults& b) { return a.where < b.where; });
  return kept;
}

void FolderFiles::forget_kept(const std::string& where) const {
  const fs::path path(where);
  // Only a file of the kept kind in the player's own folder is removed.
  if (path.parent_path() != places_.own_dir || path.filename().string().find(".unsaved-") == std::string::npos) return;
  std::error_code ec;
  fs::remove(path, ec);
}

void report_on_stderr(std::string_view line) { std::cerr << "morbilantesca: " << line << "\n"; }

}  // namespace morbi
