// Placeholder: blank lesson pictures until they are drawn.
#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {

void build_lesson_pictures(const std::filesystem::path&, const std::filesystem::path& out) {
  ScreenImage cover;
  cover.bytes.assign(16384, 0);
  write_screen_image(out / "COPLEZ", cover);
  std::vector<std::uint16_t> mouth(373, 0);
  mouth[0] = 82;
  mouth[1] = 33;
  write_sprite_items(out / "BOCCA", mouth);
}

}  // namespace morbi::assets
