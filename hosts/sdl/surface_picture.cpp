#include "hosts/sdl/surface_picture.h"

#include <algorithm>
#include <cstdint>

namespace morbi {

bool SurfacePicture::adopt(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  const bool fits = surface && surface->format->BytesPerPixel == 4 && surface->format->Rloss == 0 &&
                    surface->format->Gloss == 0 && surface->format->Bloss == 0;
  if (fits) surface_ = surface;  // the first show() draws all of it, the black around included
  return fits;
}

void SurfacePicture::forget() {
  scaler_.forget();
  bar_scaler_.forget();
  surround_drawn_ = false;
}

void SurfacePicture::fill_surround(SDL_Surface* surface, std::uint32_t black) const {
  const PictureRect& p = layout_.picture;
  const int bottom = p.y + p.h + layout_.bar.h;  // the bar lies right under the picture, as wide
  for (int y = 0; y < surface->h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * surface->pitch);
    if (y < p.y || y >= bottom) {
      std::fill_n(row, surface->w, black);
    } else {
      std::fill_n(row, p.x, black);
      std::fill(row + p.x + p.w, row + surface->w, black);
    }
  }
}

std::optional<int> SurfacePicture::show(SDL_Window* window, const RgbImage& image, const RgbImage* bar,
                                        bool bar_changed) {
  // A resized window has a new surface: SDL makes it here, and all of it is drawn.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->format->BytesPerPixel != 4) return std::nullopt;
  if (surface != surface_) forget();
  surface_ = surface;
  const WindowLayout layout = lay_out_window(surface->w, surface->h, bar != nullptr);
  if (!(layout.picture == layout_.picture) || !(layout.bar == layout_.bar)) forget();
  layout_ = layout;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return std::nullopt;
  const SDL_PixelFormat& f = *surface->format;
  const OutputPixels out{static_cast<std::uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                         PixelLayout{f.Rshift, f.Gshift, f.Bshift, f.Amask}};
  const bool whole = !surround_drawn_;
  if (whole) {
    fill_surround(surface, out.layout.always);  // black with the pixels' alpha
    surround_drawn_ = true;
  }
  spans_ = scaler_.draw_in(image, out, layout.picture).rows;
  // The bar is drawn again only when its image, its place or the window changed.
  if (bar && (bar_changed || whole)) {
    const std::vector<RowSpan>& bar_spans = bar_scaler_.draw_in(*bar, out, layout.bar).rows;
    spans_.insert(spans_.end(), bar_spans.begin(), bar_spans.end());
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  present_s_ = 0;
  const std::uint64_t before = SDL_GetPerformanceCounter();
  const auto presented = [&] {
    present_s_ =
        static_cast<double>(SDL_GetPerformanceCounter() - before) / static_cast<double>(SDL_GetPerformanceFrequency());
  };
  if (whole) {
    const SDL_Rect all{0, 0, surface->w, surface->h};
    if (SDL_UpdateWindowSurfaceRects(window, &all, 1) != 0) forget();
    presented();
    return surface->h;
  }
  int rows = 0;
  for (const RowSpan& span : spans_) rows += span.count;
  if (!spans_.empty() && !update_rows(window)) forget();
  if (!spans_.empty()) presented();
  return rows;
}

// Rows a few apart go to the desktop as one: one request costs more than a few rows. The picture
// and the bar are as wide and lie at the same columns.
bool SurfacePicture::update_rows(SDL_Window* window) {
  constexpr int kJoinGap = 16;
  const PictureRect& picture = layout_.picture;
  rects_.clear();
  for (const RowSpan& span : spans_) {
    if (!rects_.empty() && span.first - (rects_.back().y + rects_.back().h) <= kJoinGap)
      rects_.back().h = span.first + span.count - rects_.back().y;
    else rects_.push_back(SDL_Rect{picture.x, span.first, picture.w, span.count});
  }
  return SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size())) == 0;
}

}  // namespace morbi
