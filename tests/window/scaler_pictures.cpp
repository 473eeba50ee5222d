/*
 * Makes repeatable test screens and draws them by two routes, so that the scaler can be measured
 * against SDL's software renderer. A screen is filled with pseudo-random bytes and rendered to an
 * image, which then goes either through the renderer or through SharpScaler. Both routes end in
 * 32-bit pixels with rows of exactly w and no padding, which lets the comparison walk them with a
 * single index and report the largest difference of one colour.
 */
#include "tests/window/scaler_pictures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "hosts/sdl/renderer_picture.h"
#include "hosts/sdl/window_layout.h"

namespace morbi::scaler_pictures {

Adapter busy_screen(ScreenMode mode, int columns) {
  Adapter screen;
  screen.mode = mode;
  screen.columns = columns;
  screen.background = 1;
  screen.palette = 1;
  // The fixed seed gives the same bytes in each run, so a difference found once can be found
  // again.
  std::uint32_t seed = 12345;
  // The seed moves on first, wrapping at 32 bits, and the result is its bits 16 to 23, because the
  // lowest bits of such a generator repeat after a few steps.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<std::uint8_t>(seed >> 16); };
  for (auto& byte : screen.graphics) byte = next();
  for (std::size_t i = 0; i < screen.text.size(); i += 2) {
    screen.text[i] = next();
    // Clears the blink bit of the attribute, so the picture does not depend on the phase of the
    // blinking.
    screen.text[i + 1] = static_cast<std::uint8_t>(next() & 0x7F);
  }
  return screen;
}

RgbImage image_of(const Adapter& screen) {
  RgbImage image;
  render(screen, true, image);
  return image;
}

std::vector<std::uint32_t> renderer_result(const RgbImage& image, int w, int h, const RgbImage* bar) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  EXPECT_NE(renderer, nullptr) << SDL_GetError();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  {
    // The inner block ends the lives of both pictures before the renderer is destroyed, since SDL
    // frees a renderer's textures along with it.
    RendererPicture picture;
    RendererPicture bar_picture;
    if (bar) {
      const WindowLayout layout = lay_out_window(w, h, true);
      // Black goes down first so that whatever lies outside the picture and the bar has a known
      // colour.
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      picture.draw_at(renderer, image, layout.picture);
      bar_picture.draw_at(renderer, *bar, layout.bar);
    } else {
      picture.draw(renderer, image);
    }
    // SDL may queue its drawing, so the surface is read only after this call has carried it out.
    SDL_RenderPresent(renderer);
    for (int y = 0; y < h; ++y) {
      // A surface row may be longer than w pixels, so each row is found by the pitch in bytes and
      // copied on its own.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * surface->pitch);
      std::copy_n(row, w, pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return pixels;
}

// The width only turns an index into a place: with w = 640, index 1285 is x 5, y 2. `b` must be at
// least as long as `a`. The unused top byte is ignored, and among equal differences the first is
// kept.
Difference compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int w) {
  Difference d;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int delta = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      if (delta > d.most)
        d = Difference{delta, static_cast<int>(i % static_cast<std::size_t>(w)),
                       static_cast<int>(i / static_cast<std::size_t>(w))};
    }
  }
  return d;
}

// The result points into the vector's own memory, so the vector must outlive it and not be resized
// meanwhile.
OutputPixels xrgb(std::vector<std::uint32_t>& pixels, int w, int h) {
  return OutputPixels{pixels.data(), w * 4, w, h, kXrgb};
}

std::vector<std::uint32_t> scaled(SharpScaler& scaler, const RgbImage& image, int w, int h,
                                  std::vector<std::uint32_t>& pixels) {
  // The resize comes before xrgb takes the address, as it may move the pixels. What is returned is
  // a copy, so drawing into the same buffer again leaves earlier results alone.
  pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  scaler.draw(image, xrgb(pixels, w, h));
  return pixels;
}

}  // namespace morbi::scaler_pictures
