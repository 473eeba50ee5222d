// The program's files on a desktop system, for the window and the script host: pictures looked
// for in the places' folders in turn, the data files in the data folder, reports on stderr.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "hosts/desktop/desktop_files.h"
#include "platform/file_places.h"

namespace morbi {

class FolderFiles {
 public:
  explicit FolderFiles(platform::FilePlaces places) : places_(std::move(places)) {}

  /// The picture from the first folder that holds it as a file of this account's own or
  /// root's (another's is passed over, and stderr says so); when none does, the error names the
  /// file and the folders looked in.
  FileRead read_picture(std::string_view name) const;
  std::filesystem::path data_path(std::string_view name) const {
    return places_.data_dir / std::filesystem::path(name);
  }
  /// Results not saved in the data file `name`, kept in the player's own data folder.
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) const;
  std::vector<KeptResults> kept_unsaved(std::string_view name) const;
  void forget_kept(const std::string& where) const;

 private:
  platform::FilePlaces places_;
};

/// A report line as a desktop program writes it: "morbilantesca: <line>" on stderr.
void report_on_stderr(std::string_view line);

/// The part of a host that a desktop system gives the same way to the window and the script
/// host: the program's files in their folders, and reports on stderr.
class DesktopHost : public Host {
 public:
  /// `lock_wait`: how long a save waits for another game's lock on the data file.
  explicit DesktopHost(platform::FilePlaces places, std::chrono::milliseconds lock_wait = kLockWait)
      : files_(std::move(places)), lock_wait_(lock_wait) {}

  FileRead read_picture(std::string_view name) override { return files_.read_picture(name); }
  FileUpdate update_data(std::string_view name, const FileChanger& change) override {
    return update_desktop_file(files_.data_path(name), change, lock_wait_);
  }
  std::string data_location(std::string_view name) override { return files_.data_path(name).string(); }
  std::string keep_unsaved(std::string_view name, std::string_view stamp, std::string_view bytes,
                           std::string* why) override {
    return files_.keep_unsaved(name, stamp, bytes, why);
  }
  std::vector<KeptResults> kept_unsaved(std::string_view name) override { return files_.kept_unsaved(name); }
  void forget_kept(const std::string& where) override { files_.forget_kept(where); }
  void report(std::string_view line) override { report_on_stderr(line); }

 private:
  FolderFiles files_;
  std::chrono::milliseconds lock_wait_;
};

}  // namespace morbi
