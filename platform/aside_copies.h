// Copies of a file set aside beside it: a damaged leaderboard before it is saved over, the old
// one before a reset; and a file moved aside whole (settings too large to be any). A copy or a
// moved file never replaces another file, and a copy is never seen half-written.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <sys/types.h>

#include "platform/folder_handle.h"

namespace morbi::platform {

struct AsideCopyMade {
  std::filesystem::path path;
  bool made = false;  // false: the newest copy of this kind already held these bytes
};

/// Writes `bytes` beside `target` as "<file>.<kind>-<stamp>", or with "-1", "-2", … added when
/// that name is taken. With `once`, no copy is made when the newest copy of this kind (by time
/// of change, then by number) already holds the same bytes; that copy's path is given instead.
/// The copy is created exclusively (never through a link) with exactly `mode`, which the caller
/// makes no wider than the file's own, and with `group` when given (as create_new does: the
/// owner's bits alone when that group cannot be had).
std::optional<AsideCopyMade> copy_aside(const std::filesystem::path& target, std::string_view kind,
                                        std::string_view stamp, std::string_view bytes, bool once, mode_t mode,
                                        std::error_code& ec, std::optional<gid_t> group = std::nullopt);
/// The same beside the file `name` of a held folder.
std::optional<AsideCopyMade> copy_aside(const FolderHandle& folder, const std::string& name, std::string_view kind,
                                        std::string_view stamp, std::string_view bytes, bool once, mode_t mode,
                                        std::error_code& ec, std::optional<gid_t> group = std::nullopt);

/// Writes `bytes` beside `target` as "<file>.<kind>", in place of the copy of that kind made
/// before (a link of that name is replaced, never written through): the last damaged settings,
/// kept for the player to look at. The copy's path, or nothing with the reason in ec.
std::optional<std::filesystem::path> keep_latest_copy(const std::filesystem::path& target, std::string_view kind,
                                                      std::string_view bytes, std::error_code& ec);

/// Renames `target` to "<file>.<kind>-<stamp>", or with "-1", "-2", … added when that name is
/// taken, never over another file (where the disk has no such rename: a second name made, then
/// the first one removed). The new name, or nothing with the reason in ec.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& target, std::string_view kind,
                                                std::string_view stamp, std::error_code& ec);
/// The same for the file `name` of a held folder.
std::optional<std::filesystem::path> move_aside(const FolderHandle& folder, const std::string& name,
                                                std::string_view kind, std::string_view stamp, std::error_code& ec);

}  // namespace morbi::platform
