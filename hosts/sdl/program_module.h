// A part of the game kept in a module of its own, loaded only when it is wanted (the class
// client, with its network libraries). The module is installed as PREFIX/lib/morbilantesca/FILE
// beside the program's PREFIX/bin/, and a build tree holds it the same way (BUILD/lib/morbilantesca
// beside BUILD/bin).
#pragma once

#include <filesystem>
#include <string>

namespace morbi {

/// Where the module `file` of the program in `program_dir` lies.
std::filesystem::path module_beside(const std::filesystem::path& program_dir, const std::string& file);

/// The folder of this process's program (/proc/self/exe's); empty when it cannot be known.
std::filesystem::path program_dir();

/// The entry `symbol` of the module at `path`. The module is opened first and then checked: a
/// regular file of this account's or root's that no other account may write, reached through no
/// link another account planted (platform's open_checked); what was checked is what is loaded.
/// It stays loaded for the rest of the process. Throws std::runtime_error saying why it cannot be
/// had: no such file, refused, not a module the system can load, no such entry.
void* module_entry(const std::filesystem::path& path, const char* symbol);

}  // namespace morbi
