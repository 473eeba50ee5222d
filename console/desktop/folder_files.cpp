#include "console/desktop/folder_files.h"

#include <iostream>
#include <string>
#include <system_error>

#include "console/item_file.h"
#include "platform/files.h"

namespace morbi {
namespace fs = std::filesystem;

FileRead FolderFiles::read_picture(std::string_view name) const {
  FileRead read;
  std::string looked;
  for (const fs::path& dir : places_.picture_dirs) {
    const fs::path candidate = dir / fs::path(name);
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec)) {
      read.found = true;
      read.where = candidate.string();
      read.bytes = read_file(candidate, &read.error);
      return read;
    }
    if (!looked.empty()) looked += ", ";
    looked += dir.string();
  }
  read.error = "cannot find the picture file '" + std::string(name) + "' (looked in: " + looked + ")";
  return read;
}

FileRead FolderFiles::read_data(std::string_view name) const {
  const fs::path path = data_path(name);
  FileRead read;
  read.where = path.string();
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return read;
  read.found = true;
  if (ec || !fs::is_regular_file(status)) {
    read.error = read.where + " (" + (ec ? ec.message() : std::string("not a regular file")) + ")";
    return read;
  }
  read.bytes = read_file(path, &read.error);
  return read;
}

bool FolderFiles::replace_data(std::string_view name, std::string_view bytes, std::string* error) const {
  return write_file_atomic(data_path(name), bytes, error);
}

std::optional<std::string> FolderFiles::copy_data_aside(std::string_view name, std::string_view stamp,
                                                        std::string_view bytes, std::string* error) const {
  const std::optional<fs::path> copy = free_copy_name(data_path(name), std::string(stamp));
  if (!copy) {
    if (error) *error = "no free name for it beside the file";
    return std::nullopt;
  }
  if (!write_file_atomic(*copy, bytes, error)) return std::nullopt;
  return copy->string();
}

void report_on_stderr(std::string_view line) { std::cerr << "morbilantesca: " << line << "\n"; }

}  // namespace morbi
