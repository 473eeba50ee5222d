// The window game's class host played by a script: the game until its keys run out or it ends,
// and the results it kept in the player's folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/class/class_play.h"

namespace morbi::test {

/// Plays the inner script host's keys through the class host until they run out or the game
/// ends; the table's failed-save line, "" when the save went through.
std::string play_with_class(classroom::ClassPlayHost& host);

/// The files of kept class results in a folder.
std::vector<std::filesystem::path> kept_class_results(const std::filesystem::path& dir);

}  // namespace morbi::test
