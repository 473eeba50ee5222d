#include "console/look.h"

namespace morbi {

std::string_view palette_name(Palette palette) { return palette == Palette::Bright ? "bright" : "standard"; }

std::optional<Palette> palette_named(std::string_view name) {
  if (name == "standard") return Palette::Standard;
  if (name == "bright") return Palette::Bright;
  return std::nullopt;
}

}  // namespace morbi
