// What open_checked looks at on its walk, name by name: whether a symbolic link may be followed,
// whether the file at the walk's end may be opened, and whether it lies in a file system of the
// kernel's own.
#pragma once

#include <optional>
#include <string>
#include <system_error>

#include <sys/stat.h>

#include "platform/files.h"

namespace morbi::platform {

/// The target of the link `name` in `folder`, when the link may be trusted; UnsafeLink when not.
/// No target, and true, when the name is no longer a link (to be looked at again).
bool read_trusted_link(int folder, const struct stat& folder_status, const std::string& name,
                       std::optional<std::string>& target, std::error_code& ec);

/// Why the file `st` in `folder` may not be opened by the rules, or nothing.
std::optional<FileRefusal> refusal_for(const struct stat& st, const struct stat& folder, const OpenRules& rules);

/// Whether the open `fd` lies in a file system of the kernel's own (/proc, /sys and their kin).
bool pseudo_file_system(int fd);

}  // namespace morbi::platform
