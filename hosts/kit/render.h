// Adapter memory to RGB pixels: one renderer for the window and the script host, so a screenshot
// from a script is what the window shows.
#pragma once

#include <cstdint>
#include <vector>

#include "console/adapter.h"
#include "console/look.h"

namespace morbi {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width × height × 3
};

struct Rgb {
  std::uint8_t r, g, b;
};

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
