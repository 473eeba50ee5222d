// The folders and file reads of the kill tests: each run in a folder of its own, and a board read
// back as the game reads it.
#pragma once

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/files.h"

namespace morbi::test::kill_folders {

inline std::filesystem::path fresh_dir(const std::string& what) {
  static int counter = 0;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("morbi-kill-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  return platform::read_file(path, nullptr).value_or("<missing>");
}

}  // namespace morbi::test::kill_folders
