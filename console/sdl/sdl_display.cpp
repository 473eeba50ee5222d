#include "console/sdl/sdl_display.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace morbi {
namespace {

constexpr const char* kTitle = "MORBILANTESCA";
constexpr int kUnitW = 320;
constexpr int kUnitH = 240;
constexpr int kLargestMultiple = 4;  // 1280×960: larger is not sharper, only heavier

std::runtime_error no_window() {
  return std::runtime_error(std::string("cannot open a window (") + SDL_GetError() +
                            "); a graphical desktop is needed");
}

// Whether OpenGL can run on a graphics processor: a render node of the kernel's graphics
// drivers, or NVIDIA's own device. Without one, OpenGL is Mesa's software rasteriser.
bool has_graphics_processor() {
#ifdef __linux__
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().starts_with("renderD")) return true;
  return std::filesystem::exists("/dev/nvidiactl", error);
#else
  return true;
#endif
}

}  // namespace

SDL_Rect letterbox_4_3(int w, int h) {
  int pw = w;
  int ph = w * 3 / 4;
  if (ph > h) {
    ph = h;
    pw = h * 4 / 3;
  }
  return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void default_window_size(int usable_w, int usable_h, int& w, int& h) {
  int k = std::min(usable_w / kUnitW, usable_h / kUnitH);
  k = std::clamp(k, 1, kLargestMultiple);
  w = kUnitW * k;
  h = kUnitH * k;
}

void clamp_window_size(int usable_w, int usable_h, int& w, int& h) {
  w = std::clamp(w, kUnitW, std::max(kUnitW, usable_w));
  h = std::clamp(h, kUnitH, std::max(kUnitH, usable_h));
}

SdlDisplay::SdlDisplay(const WindowStart& start) {
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) usable = SDL_Rect{0, 0, desktop.w, desktop.h};
  }
  // The usable bounds include no title bar: leave room for one.
  int w = start.width, h = start.height;
  if (w > 0 && h > 0) clamp_window_size(usable.w, usable.h - 48, w, h);
  else default_window_size(usable.w, usable.h - 48, w, h);
  windowed_w_ = w;
  windowed_h_ = h;

  window_.reset(SDL_CreateWindow(
      kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (start.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
  if (!window_) throw no_window();
  SDL_SetWindowMinimumSize(window_.get(), kUnitW, kUnitH);

  // On a graphics processor the picture is scaled there and presented with vsync. Without
  // one, SDL's own software renderer does the same work faster than a software OpenGL, starts
  // sooner and needs a fifth of the memory (no LLVM, no rasteriser threads); its pixels then go
  // to the desktop as they are, not through a hidden OpenGL texture. SDL_RENDER_DRIVER and
  // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
  const bool gpu = has_graphics_processor();
  if (gpu) {
    renderer_.reset(SDL_CreateRenderer(
        window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
  } else {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (!renderer_)
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) throw no_window();  // the window goes with its handle

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
    refresh_period_s_ = 1.0 / mode.refresh_rate;

  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderPresent(renderer_.get());
}

const char* SdlDisplay::renderer_name() const {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name ? info.name : "unknown";
}

void SdlDisplay::forget_textures() {
  source_.reset();
  intermediate_.reset();
  source_w_ = source_h_ = intermediate_w_ = intermediate_h_ = 0;
}

void SdlDisplay::toggle_fullscreen() {
  SDL_SetWindowFullscreen(window_.get(), fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlDisplay::fullscreen() const { return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void SdlDisplay::windowed_size(int& w, int& h) const {
  w = windowed_w_;
  h = windowed_h_;
}

void SdlDisplay::note_resize() {
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if (flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window_.get(), &windowed_w_, &windowed_h_);
}

// Sharp bilinear: the picture is first enlarged by whole multiples with nearest-neighbour
// sampling, then only the remaining fraction is interpolated, so pixels stay crisp at any size
// while the old monitor's tall pixels (1:1.2 in 320×200) and odd window sizes stay even.
void SdlDisplay::show(const RgbImage& image) {
  if (!source_ || source_w_ != image.width || source_h_ != image.height) {
    source_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, image.width,
                                    image.height));
    if (!source_) return;
    SDL_SetTextureScaleMode(source_.get(), SDL_ScaleModeNearest);
    source_w_ = image.width;
    source_h_ = image.height;
  }
  SDL_UpdateTexture(source_.get(), nullptr, image.rgb.data(), image.width * 3);

  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &out_w, &out_h);
  const SDL_Rect picture = letterbox_4_3(out_w, out_h);
  const int kx = std::max(1, picture.w / image.width);
  const int ky = std::max(1, picture.h / image.height);
  const int iw = image.width * kx;
  const int ih = image.height * ky;
  if (!intermediate_ || intermediate_w_ != iw || intermediate_h_ != ih) {
    intermediate_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, iw, ih));
    if (intermediate_.get()) SDL_SetTextureScaleMode(intermediate_.get(), SDL_ScaleModeLinear);
    intermediate_w_ = iw;
    intermediate_h_ = ih;
  }

  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  if (intermediate_ && SDL_SetRenderTarget(renderer_.get(), intermediate_.get()) == 0) {
    SDL_RenderCopy(renderer_.get(), source_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer_.get(), nullptr);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), intermediate_.get(), nullptr, &picture);
  } else {
    // Without render targets the picture is still right, only less crisp.
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), source_.get(), nullptr, &picture);
  }
  SDL_RenderPresent(renderer_.get());
}

}  // namespace morbi
