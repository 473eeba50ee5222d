// The window's caption bar: the lines of the current caption in the game's own 8×8 font with
// each glyph row drawn twice (cells of 8×16), 3 lines of 80 columns, a 640×48 image that the
// window shows at the picture's width directly below it. No SDL here: the bar is tested on
// plain memory.
#pragma once

#include <string>
#include <vector>

#include "console/caption.h"
#include "console/host.h"
#include "hosts/kit/render.h"

namespace morbi {

inline constexpr int kBarCellWidth = 8;
inline constexpr int kBarCellHeight = 16;
inline constexpr int kBarWidth = kCaptionColumns * kBarCellWidth;  // 640
inline constexpr int kBarHeight = kCaptionLines * kBarCellHeight;  // 48

/// The bar's colours: line 1 (what the player does now) bright, the context softer, both on a
/// dark background a little lighter than the screen's black, so the bar reads as a strip of its
/// own below a black screen.
struct CaptionBarColours {
  Rgb background;
  Rgb instruction;
  Rgb context;
};
inline constexpr CaptionBarColours kCaptionBarColours{{0x14, 0x14, 0x20}, {0xFF, 0xFF, 0x55}, {0xC8, 0xC8, 0xD0}};

/// The bar image (kBarWidth × kBarHeight) of a caption's lines (UTF-8). Lines past the third
/// and characters past the 80th are left out; a character code page 437 lacks, or broken
/// UTF-8, shows as "?", a control character as a blank. No lines: the empty bar.
void compose_caption_bar(const std::vector<std::string>& lines, RgbImage& out);

}  // namespace morbi
