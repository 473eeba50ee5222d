#include "hosts/sdl/renderer_picture.h"

#include <algorithm>

#include "hosts/sdl/sharp_scaler.h"

namespace morbi {

void RendererPicture::forget_textures() {
  if (source_) SDL_DestroyTexture(source_);
  if (intermediate_) SDL_DestroyTexture(intermediate_);
  source_ = intermediate_ = nullptr;
  source_w_ = source_h_ = intermediate_w_ = intermediate_h_ = 0;
}

// Sharp bilinear: the picture is first enlarged by whole multiples with nearest-neighbour
// sampling, then only the remaining fraction is interpolated, so pixels stay crisp at any size
// while the old monitor's tall pixels (1:1.2 in 320×200) and odd window sizes stay even.
void RendererPicture::draw(SDL_Renderer* renderer, const RgbImage& image) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  draw_at(renderer, image, letterbox_4_3(out_w, out_h));
}

void RendererPicture::draw_at(SDL_Renderer* renderer, const RgbImage& image, const PictureRect& where,
                              bool new_pixels) {
  if (image.width <= 0 || image.height <= 0 || where.w <= 0 || where.h <= 0) return;
  if (!source_ || source_w_ != image.width || source_h_ != image.height) {
    if (source_) SDL_DestroyTexture(source_);
    source_ =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image.width, image.height);
    if (!source_) return;
    SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
    source_w_ = image.width;
    source_h_ = image.height;
    new_pixels = true;
  }
  if (new_pixels) SDL_UpdateTexture(source_, nullptr, image.rgb.data(), image.width * 3);

  const SDL_Rect picture{where.x, where.y, where.w, where.h};
  const int kx = std::max(1, picture.w / image.width);
  const int ky = std::max(1, picture.h / image.height);
  const int iw = image.width * kx;
  const int ih = image.height * ky;
  if (!intermediate_ || intermediate_w_ != iw || intermediate_h_ != ih) {
    if (intermediate_) SDL_DestroyTexture(intermediate_);
    intermediate_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, iw, ih);
    if (intermediate_) SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
    intermediate_w_ = iw;
    intermediate_h_ = ih;
  }

  if (intermediate_ && SDL_SetRenderTarget(renderer, intermediate_) == 0) {
    SDL_RenderCopy(renderer, source_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, intermediate_, nullptr, &picture);
  } else {
    // Without render targets the picture is still right, only less crisp.
    SDL_RenderCopy(renderer, source_, nullptr, &picture);
  }
}

}  // namespace morbi
