// Placeholder: an empty title page until it is drawn.
#include "tools/assets/asset_builders.h"
#include "tools/assets/asset_formats.h"

namespace morbi::assets {

void build_title_page(const std::filesystem::path&, const std::filesystem::path& out) {
  ScreenImage page;
  page.bytes.assign(4000, 0);
  for (std::size_t i = 1; i < page.bytes.size(); i += 2) page.bytes[i] = 0x07;
  write_screen_image(out / "tavorin", page);
}

}  // namespace morbi::assets
