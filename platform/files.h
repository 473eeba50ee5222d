// Files on a POSIX system: reading a whole file (the replacing, locking and copying aside of the
// leaderboard are in locked_replace.h and aside_copies.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace morbi {

/// The whole file, or nothing with the reason in *error.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error);
}  // namespace morbi
