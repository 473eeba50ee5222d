// What the program is told of a file the desktop could not use, or rewrote where it stands: the
// platform's reasons (its refusals, the system's error codes, how a file was replaced) in the
// console's words for them, mapped here and nowhere else.
#pragma once

#include <system_error>

#include "console/host.h"
#include "platform/locked_replace.h"

namespace morbi {

/// The fault the program reports for an error of the platform's file calls.
FileFault fault_of(const std::error_code& ec);

/// Why a file replaced in place was not renamed over; FolderRefuses for a rename too (the
/// update then says it was not in place).
InPlaceWhy in_place_why_of(platform::Replaced replaced);

}  // namespace morbi
