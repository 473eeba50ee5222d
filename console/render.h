// Adapter memory to RGB pixels: one renderer for the window and the script host, so a screenshot
// from a script is what the window shows.
#pragma once

#include <cstdint>
#include <vector>

#include "console/adapter.h"

namespace morbi {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width × height × 3
};

struct Rgb {
  std::uint8_t r, g, b;
};

/// The host's colours for the adapter's. Standard: the adapter's own. Bright, for a projector:
/// the graphics palettes in their high-intensity colours (palette 0 light green, light red,
/// yellow; palette 1 light cyan, light magenta, white), and a background of colours 0-7 shown
/// in its high-intensity form wherever that sets the text on it further apart (on a graphics
/// screen the text is colour 3; on a text screen each cell's own foreground). A graphics colour
/// that is the background's own in the standard palette stays the background's. Screen memory
/// is the same either way.
enum class Palette : std::uint8_t { Standard, Bright };

/// The 16 standard colours of such an adapter (6 is brown).
const Rgb& standard_colour(int index);

/// Relative luminance (0 black to 1 white) and the contrast ratio of two colours (1 to 21), by
/// the formulas of the Web Content Accessibility Guidelines.
float relative_luminance(const Rgb& c);
float contrast_ratio(const Rgb& a, const Rgb& b);

/// Graphics 320×200; 40-column text 320×200; 80-column text 640×200 (8×8 cells).
/// `cursor_on` is the blink phase of a visible cursor.
void render(const Adapter& screen, bool cursor_on, RgbImage& out, Palette palette = Palette::Standard);

}  // namespace morbi
