// The shape of the monitor the adapter's picture was made for: 4 across by 3 down. The screen's
// 320×200 (or 640×200) pixels fill that whole picture, so they are taller than wide. Every host
// shows the picture at this shape: the window letterboxes and sizes it with these figures, and
// the page, handed them at start-up, fits its canvas to them.
#pragma once

namespace morbi::monitor_shape {

inline constexpr int kAcross = 4;
inline constexpr int kDown = 3;

/// The height of a picture `width` pixels wide, rounded down to whole pixels.
constexpr int height_for(int width) { return width * kDown / kAcross; }
/// The width of a picture `height` pixels high, rounded down to whole pixels.
constexpr int width_for(int height) { return height * kAcross / kDown; }

}  // namespace morbi::monitor_shape
