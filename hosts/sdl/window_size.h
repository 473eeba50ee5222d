// The window's sizes on a desktop of a given usable size: the one it first opens at, and a size the
// player chose kept within the desktop. No SDL here, so it is tested on plain numbers.
#pragma once

#include "console/adapter.h"
#include "hosts/kit/monitor_shape.h"

namespace morbi {

/// The window's first size: the largest multiple of 320×240 that fits the usable desktop, at
/// most 1280×960 and at least 320×240; with the caption bar, that picture with the bar below.
/// With `fill` (a screen of at most kFilledScreenW × kFilledScreenH: a laptop, a classroom
/// projector) the largest picture that fits instead, of a width in whole steps of 4 pixels so its
/// 4:3 is exact; the sharp scaler keeps its pixels crisp at any size.
void default_window_size(int usable_w, int usable_h, int& w, int& h, bool bar = false, bool fill = false);
inline constexpr int kFilledScreenW = 1366;
inline constexpr int kFilledScreenH = 768;

/// The smallest window: one pixel of picture for each of the graphics screen's.
inline constexpr int kSmallestWindowW = kGraphicsWidth;
inline constexpr int kSmallestWindowH = monitor_shape::height_for(kSmallestWindowW);
static_assert(kSmallestWindowH == 240);

/// A chosen window size kept within the usable desktop and no smaller than 320×240.
void clamp_window_size(int usable_w, int usable_h, int& w, int& h);

}  // namespace morbi
