// The builders of the program's pictures and sprites, each from its readable source in assets/.
#pragma once

#include <filesystem>

namespace morbi::assets {

/// `tavorin`, the 80-column title page.
void build_title_page(const std::filesystem::path& sources, const std::filesystem::path& out);
/// `PODIO`, `BAN1`–`BAN6`, `OMPOD1`–`OMPOD3`.
void build_podium(const std::filesystem::path& sources, const std::filesystem::path& out);
/// `COPLEZ` and `BOCCA`.
void build_lesson_pictures(const std::filesystem::path& sources, const std::filesystem::path& out);
/// The desktop icon at 32, 64, 128 and 256 pixels, into out/icons.
void build_icon(const std::filesystem::path& sources, const std::filesystem::path& out);
/// The initial leaderboard `graduor`: 20 reset records.
void build_initial_leaderboard(const std::filesystem::path& out);

}  // namespace morbi::assets
