// Files on a POSIX system: reading a whole file, replacing one atomically, and a free name for a
// copy set aside beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace morbi {

/// The whole file, or nothing with the reason in *error.
std::optional<std::string> read_file(const std::filesystem::path& path, std::string* error);
/// Writes the file atomically: a temporary file in the same folder, written, flushed and synced,
/// then renamed over the target. The old file stays whole if anything fails (reason in *error).
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes, std::string* error);
/// A name for a copy of the file that no existing file has: FILE.bad-STAMP, then FILE.bad-STAMP-N;
/// nothing when the folder cannot be looked at.
std::optional<std::filesystem::path> free_copy_name(const std::filesystem::path& path, const std::string& stamp);

}  // namespace morbi
