// Placeholder: blank podium pictures until they are drawn.
#include <fstream>

#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {

void build_podium(const std::filesystem::path&, const std::filesystem::path& out) {
  ScreenImage podium;
  podium.bytes.assign(16384, 0);
  write_screen_image(out / "PODIO", podium);
  for (int i = 1; i <= 6; ++i) {
    std::vector<std::uint16_t> words(79, 0);
    words[0] = 16;
    words[1] = 8;
    write_sprite_items(out / ("BAN" + std::to_string(i)), words);
  }
  for (int i = 1; i <= 3; ++i) {
    std::vector<std::uint16_t> words(424, 0);
    words[0] = 16;
    words[1] = 8;
    write_sprite_items(out / ("OMPOD" + std::to_string(i)), words);
  }
}

void build_initial_leaderboard(const std::filesystem::path& out) {
  std::ofstream file(out / "graduor", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 20; ++i) file << "\"       \",0\r\n";
}

}  // namespace morbi::assets
