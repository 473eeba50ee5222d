// SDL's objects as owning handles: each is destroyed by its own SDL call when its owner goes,
// in the reverse order of making when they are members in the order they were made.
#pragma once

#include <SDL.h>

#include <memory>

namespace morbi {

struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDestroy>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDestroy>;

}  // namespace morbi
