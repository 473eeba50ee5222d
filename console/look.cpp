/*
 * Lays one run's wishes over the remembered look, and turns palettes into names and back.
 */
#include "console/look.h"

namespace morbi {

Look starting_look(Look remembered, std::optional<CaptionChoice> remembered_captions, const LookOverrides& run,
                   std::string_view locale) {
  Look look = remembered;
  look.captions = starting_captions(run.captions, remembered_captions, run.lang, locale);
  // The optional tells "not asked" from "asked for false", so a run can also turn a remembered
  // full screen off.
  if (run.fullscreen) look.fullscreen = *run.fullscreen;
  if (run.palette) look.palette = *run.palette;
  return look;
}

std::string_view palette_name(Palette palette) { return palette == Palette::Bright ? "bright" : "standard"; }

std::optional<Palette> palette_named(std::string_view name) {
  if (name == "standard") return Palette::Standard;
  if (name == "bright") return Palette::Bright;
  return std::nullopt;
}

}  // namespace morbi
