// Temporary files beside a file being replaced: names that no other game can make, on this
// machine or another one sharing the folder, and the rule for removing those a stopped save
// left behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.h"

namespace morbi::platform {

/// "<file>.tmp-<host>-<pid>-<random>" in the file's folder: the host name (letters, digits, '.',
/// '-' and '_' kept, anything else '_'), this process id and 8 random hexadecimal digits.
std::filesystem::path temporary_name(const std::filesystem::path& target);

/// Who made a temporary file, read from its name: "<file>.tmp-<host>-<pid>-<random>". Nothing
/// for any other name.
struct TemporaryOwner {
  std::string host;
  long pid = 0;
};
std::optional<TemporaryOwner> temporary_owner(std::string_view file_name, std::string_view target_name);

/// How old a temporary file must be before it may be taken for a stopped save's: a save takes
/// milliseconds, so minutes leave room for a machine that was suspended.
inline constexpr std::chrono::minutes kStaleAge{5};

/// A temporary file is stale when it is older than kStaleAge and its process, if it ran on this
/// host, no longer runs. A process on another machine cannot be asked, so there age alone
/// decides.
bool is_stale(const TemporaryOwner& owner, std::chrono::seconds age, std::string_view this_host, bool process_runs);

/// This machine's name as it stands in temporary names.
std::string this_host_name();

/// Removes the stale temporary files of `target` from its folder; anything else stays.
void remove_stale_temporaries(const std::filesystem::path& target);
/// The same for the file `name` of a held folder.
void remove_stale_temporaries(const FolderHandle& folder, const std::string& name);

}  // namespace morbi::platform
