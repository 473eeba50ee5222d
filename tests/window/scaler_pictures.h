// The pictures the scaler's tests draw and compare: screens full of edges, the picture SDL's
// renderer makes of them, and the window sizes the scaler is tried at.
#pragma once

#include <cstdint>
#include <vector>

#include "console/adapter.h"
#include "hosts/kit/render.h"
#include "hosts/sdl/sharp_scaler.h"

namespace morbi::scaler_pictures {

/// Adapter memory full of edges: every pixel differs from its neighbours more often than a game
/// screen does, so any misplaced weight shows.
Adapter busy_screen(ScreenMode mode, int columns);
RgbImage image_of(const Adapter& screen);

/// The picture as SDL's renderer draws it into an XRGB surface of w × h; with a bar, the picture
/// and the bar each in its place of the window's layout.
std::vector<std::uint32_t> renderer_result(const RgbImage& image, int w, int h, const RgbImage* bar = nullptr);

/// The largest difference of one colour between two XRGB pictures, and where it is.
struct Difference {
  int most = 0, x = 0, y = 0;
};
Difference compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int w);

inline constexpr PixelLayout kXrgb{16, 8, 0, 0};

/// `pixels` as the scaler's output: w × h pixels of XRGB, rows of w.
OutputPixels xrgb(std::vector<std::uint32_t>& pixels, int w, int h);

/// What `scaler` draws of `image` into `pixels`, made w × h.
std::vector<std::uint32_t> scaled(SharpScaler& scaler, const RgbImage& image, int w, int h,
                                  std::vector<std::uint32_t>& pixels);

struct Screen {
  const char* name;
  ScreenMode mode;
  int columns;
};
inline constexpr Screen kScreens[] = {
    {"graphics", ScreenMode::Graphics, 40}, {"text 40", ScreenMode::Text, 40}, {"text 80", ScreenMode::Text, 80}};
/// Whole multiples, fractions both ways, letterboxes either side, smaller than the image.
inline constexpr int kSizes[][2] = {{640, 480}, {1280, 960}, {1920, 1440}, {1000, 750}, {1366, 768},
                                    {800, 900}, {333, 250},  {320, 240},   {1919, 1081}};

}  // namespace morbi::scaler_pictures
