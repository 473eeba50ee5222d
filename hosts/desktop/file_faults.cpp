/*
 * Maps platform errors and replacement outcomes to the console's enums, keeping no state. fault_of
 * tries the platform's own refusals first, then the system's error conditions in turn, and falls
 * back to Other; in_place_why_of is a plain switch.
 */
#include "hosts/desktop/file_faults.h"

#include <cerrno>
#include <optional>

#include "platform/files.h"

namespace morbi {

FileFault fault_of(const std::error_code& ec) {
  if (const std::optional<platform::FileRefusal> refused = platform::refusal_of(ec)) {
    switch (*refused) {
      case platform::FileRefusal::UnsafeLink: return FileFault::UnsafeLink;
      case platform::FileRefusal::NotAFile: return FileFault::NotAFile;
      case platform::FileRefusal::TooLarge: return FileFault::TooLarge;
      case platform::FileRefusal::NotOwn: return FileFault::NoAccess;
    }
  }
  // update_desktop_file passes this code when another game holds the lock, so a save that found it
  // held reports Busy.
  if (ec == std::errc::resource_unavailable_try_again) return FileFault::Busy;
  // std::errc has no name for an exceeded quota, so EDQUOT is compared by its number.
  if (ec == std::errc::no_space_on_device || ec.value() == EDQUOT) return FileFault::NoSpace;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) return FileFault::NoAccess;
  if (ec == std::errc::read_only_file_system || ec == std::errc::text_file_busy) return FileFault::ReadOnly;
  if (ec == std::errc::too_many_symbolic_link_levels) return FileFault::LinkLoop;
  if (ec == std::errc::is_a_directory) return FileFault::NotAFile;
  if (ec == std::errc::filename_too_long) return FileFault::NameTooLong;
  // update_desktop_file creates a file that is merely absent, so these codes are read as a fault
  // in the folder path.
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) return FileFault::NoFolder;
  return FileFault::Other;
}

InPlaceWhy in_place_why_of(platform::Replaced replaced) {
  switch (replaced) {
    case platform::Replaced::Renamed:
    case platform::Replaced::InPlaceFolder: return InPlaceWhy::FolderRefuses;
    case platform::Replaced::InPlaceHardLinked: return InPlaceWhy::HardLinked;
    case platform::Replaced::InPlaceOwner: return InPlaceWhy::OthersFile;
    case platform::Replaced::InPlaceGroup: return InPlaceWhy::OthersGroup;
  }
  // Reached only by a value outside the named cases.
  return InPlaceWhy::FolderRefuses;
}

}  // namespace morbi
