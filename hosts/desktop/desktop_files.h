// The data-file update of the hosts that run on a desktop system (the window and the script
// host): the host's half of Host::update_data, on the files of platform/.
#pragma once

#include <chrono>
#include <filesystem>

#include "console/host.h"

namespace morbi {

/// How long a save waits for another game's lock; then nothing is written, and the caller keeps
/// its results for the next try.
inline constexpr std::chrono::milliseconds kLockWait{3000};

FileUpdate update_desktop_file(const std::filesystem::path& path, const FileChanger& change,
                               std::chrono::milliseconds lock_wait = kLockWait);

}  // namespace morbi
