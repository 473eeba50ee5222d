// The program's files on a desktop system, for the window and the script host: pictures looked
// for in the places' folders in turn, the data files in the data folder, reports on stderr.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/host.h"
#include "platform/file_places.h"

namespace morbi {

class FolderFiles {
 public:
  explicit FolderFiles(FilePlaces places) : places_(std::move(places)) {}

  /// The picture from the first folder that holds it; when none does, the error names the file
  /// and the folders looked in.
  FileRead read_picture(std::string_view name) const;
  FileRead read_data(std::string_view name) const;
  std::string data_location(std::string_view name) const { return data_path(name).string(); }
  bool replace_data(std::string_view name, std::string_view bytes, std::string* error) const;
  std::optional<std::string> copy_data_aside(std::string_view name, std::string_view stamp, std::string_view bytes,
                                             std::string* error) const;

 private:
  std::filesystem::path data_path(std::string_view name) const { return places_.data_dir / std::filesystem::path(name); }

  FilePlaces places_;
};

/// A report line as a desktop program writes it: "morbilantesca: <line>" on stderr.
void report_on_stderr(std::string_view line);

/// The part of a host that a desktop system gives the same way to the window and the script
/// host: the program's files in their folders, and reports on stderr.
class DesktopHost : public Host {
 public:
  explicit DesktopHost(FilePlaces places) : files_(std::move(places)) {}

  FileRead read_picture(std::string_view name) override { return files_.read_picture(name); }
  FileRead read_data(std::string_view name) override { return files_.read_data(name); }
  std::string data_location(std::string_view name) override { return files_.data_location(name); }
  bool replace_data(std::string_view name, std::string_view bytes, std::string* error) override {
    return files_.replace_data(name, bytes, error);
  }
  std::optional<std::string> copy_data_aside(std::string_view name, std::string_view stamp, std::string_view bytes,
                                             std::string* error) override {
    return files_.copy_data_aside(name, stamp, bytes, error);
  }
  void report(std::string_view line) override { report_on_stderr(line); }

 private:
  FolderFiles files_;
};

}  // namespace morbi
