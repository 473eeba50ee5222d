// The tests' rig is the script rig (tools/rig/script_rig.h), with what only tests ask of it.
#pragma once

#include <cstddef>
#include <string>

#include "tools/rig/script_rig.h"

namespace morbi::test {

/// The lines reported to the host since it held `from` of them, each ended by a line end.
std::string reports_since(const ScriptHost& host, std::size_t from);

}  // namespace morbi::test
