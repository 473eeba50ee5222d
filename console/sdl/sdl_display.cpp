#include "console/sdl/sdl_display.h"

#include <algorithm>
#include <cstdlib>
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

}  // namespace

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
  // one, the game's own scaler draws straight into the window's pixels, redrawing only the
  // rows that changed, and hands those rows to the desktop: no OpenGL in software (no LLVM, no
  // rasteriser threads), no texture uploads, no second scaling pass. SDL_RENDER_DRIVER in the
  // environment still asks for an SDL renderer, and SDL_FRAMEBUFFER_ACCELERATION for how its
  // pixels reach the desktop.
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (has_graphics_processor()) {
    renderer_.reset(SDL_CreateRenderer(
        window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    vsync_ = renderer_ != nullptr;
  } else if (asked && *asked) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
  } else {
    SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
    // The scaler writes 32-bit pixels with a byte a colour; any other desktop gets SDL's renderer.
    const bool fits = surface && surface->format->BytesPerPixel == 4 && surface->format->Rloss == 0 &&
                      surface->format->Gloss == 0 && surface->format->Bloss == 0;
    if (fits) surface_ = surface;  // the first show() draws all of it, letterbox included
  }
  if (!renderer_ && !surface_)
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_ && !surface_) throw no_window();  // the window goes with its handle

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
    refresh_period_s_ = 1.0 / mode.refresh_rate;

  if (renderer_) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
  }
}

SdlDisplay::~SdlDisplay() { renderer_picture_.forget_textures(); }  // before the renderer goes

const char* SdlDisplay::renderer_name() const {
  if (!renderer_) return "surface";
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name ? info.name : "unknown";
}

void SdlDisplay::redraw_all() {
  renderer_picture_.forget_textures();
  scaler_.forget();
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

void SdlDisplay::show(const RgbImage& image) {
  if (!renderer_) {
    show_on_surface(image);
    return;
  }
  renderer_picture_.draw(renderer_.get(), image);
  SDL_RenderPresent(renderer_.get());
  int h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), nullptr, &h);
  rows_shown_ = h;
}

void SdlDisplay::show_on_surface(const RgbImage& image) {
  // A resized window has a new surface: SDL makes it here, and the scaler draws all of it.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface || surface->format->BytesPerPixel != 4) return;
  if (surface != surface_) scaler_.forget();
  surface_ = surface;
  const SDL_PixelFormat& f = *surface->format;
  const PixelLayout layout{f.Rshift, f.Gshift, f.Bshift, f.Amask};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  const std::vector<RowSpan>& spans =
      scaler_.draw(image, static_cast<std::uint32_t*>(surface->pixels), surface->pitch, surface->w, surface->h, layout);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  rows_shown_ = 0;
  for (const RowSpan& span : spans) rows_shown_ += span.count;
  if (spans.empty()) return;
  const PictureRect picture = scaler_.picture();
  const bool whole = spans.size() == 1 && spans[0].first == 0 && spans[0].count == surface->h;
  // Rows a few apart go to the desktop as one: one request costs more than a few rows.
  constexpr int kJoinGap = 16;
  rects_.clear();
  for (const RowSpan& span : spans) {
    if (whole) {
      rects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
    } else if (!rects_.empty() && span.first - (rects_.back().y + rects_.back().h) <= kJoinGap) {
      rects_.back().h = span.first + span.count - rects_.back().y;
    } else {
      rects_.push_back(SDL_Rect{picture.x, span.first, picture.w, span.count});
    }
  }
  if (SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size())) != 0)
    scaler_.forget();
}

}  // namespace morbi
