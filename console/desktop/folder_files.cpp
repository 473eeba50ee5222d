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

void report_on_stderr(std::string_view line) { std::cerr << "morbilantesca: " << line << "\n"; }

}  // namespace morbi
