// The window's picture drawn by an SDL renderer (on a graphics processor): the adapter's pixels
// in a streaming texture, enlarged by whole multiples with nearest sampling into a target
// texture, which is then drawn at the picture's size with linear filtering, letterboxed in black.
#pragma once

#include <SDL.h>

#include "hosts/kit/render.h"
#include "hosts/sdl/sharp_scaler.h"

namespace morbi {

class RendererPicture {
 public:
  RendererPicture() = default;
  ~RendererPicture() { forget_textures(); }
  RendererPicture(const RendererPicture&) = delete;
  RendererPicture& operator=(const RendererPicture&) = delete;

  /// Draws the image over the whole of the renderer's output, letterboxed (not presented).
  void draw(SDL_Renderer* renderer, const RgbImage& image);
  /// Draws the image into `where` of the output and nothing else (not presented). With
  /// `new_pixels` false the image is the one of the last call and is not handed over again.
  void draw_at(SDL_Renderer* renderer, const RgbImage& image, const PictureRect& where, bool new_pixels = true);
  /// Textures are gone after a device reset; they are made again at the next draw().
  void forget_textures();

 private:
  SDL_Texture* source_ = nullptr;        // the adapter's pixels, scaled nearest
  SDL_Texture* intermediate_ = nullptr;  // whole multiples of them, scaled linear
  int source_w_ = 0, source_h_ = 0;
  int intermediate_w_ = 0, intermediate_h_ = 0;
};

}  // namespace morbi
