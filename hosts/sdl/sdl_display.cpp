#include "hosts/sdl/sdl_display.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace morbi {
namespace {

constexpr const char* kTitle = "MORBILANTESCA";

std::runtime_error no_window() {
  return std::runtime_error(std::string("cannot open a window (") + SDL_GetError() +
                            "); a graphical desktop is needed");
}

}  // namespace

SdlDisplay::SdlDisplay(const Look& start) : placement_(start), bar_on_(bar_below(start)) {
  int w = 0, h = 0;
  placement_.windowed_size(w, h);
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw no_window();
  placement_.attach(window_.get());
  SDL_SetWindowMinimumSize(window_.get(), kSmallestWindowW, kSmallestWindowH);
  // Full screen once the window is there, as F11 makes it: by the window manager, or by hand
  // where there is none.
  if (start.fullscreen) toggle_fullscreen();
  open_renderer();

  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0)
    refresh_period_s_ = 1.0 / mode.refresh_rate;

  if (renderer_) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
  }
}

// On a graphics processor the picture is scaled there and presented with vsync. Without one, the
// game's own scaler draws straight into the window's pixels (SurfacePicture). SDL_RENDER_DRIVER
// in the environment still asks for an SDL renderer, and SDL_FRAMEBUFFER_ACCELERATION for how
// its pixels reach the desktop.
void SdlDisplay::open_renderer() {
  const char* asked = std::getenv("SDL_RENDER_DRIVER");
  if (has_graphics_processor()) {
    renderer_.reset(SDL_CreateRenderer(
        window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    vsync_ = renderer_ != nullptr;
    if (renderer_) return;
  } else if (asked && *asked) {
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    if (renderer_) return;
  } else if (surface_picture_.adopt(window_.get())) {
    return;
  }
  // No renderer asked for would open, or the desktop's pixels are not of the kind the scaler
  // writes: SDL's own renderer in software.
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) throw no_window();  // the window goes with its handle
}

SdlDisplay::~SdlDisplay() {  // the textures go before the renderer
  renderer_picture_.forget_textures();
  renderer_bar_.forget_textures();
}

const char* SdlDisplay::renderer_name() const {
  if (!renderer_) return "surface";
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name ? info.name : "unknown";
}

void SdlDisplay::redraw_all() {
  renderer_picture_.forget_textures();
  renderer_bar_.forget_textures();
  surface_picture_.forget();
}

void SdlDisplay::set_bar(const RgbImage* bar) {
  const bool on = bar != nullptr;
  if (on) bar_ = *bar;
  bar_changed_ = on;
  if (on == bar_on_) return;
  bar_on_ = on;
  placement_.fit_to_bar(bar_on_);
  redraw_all();
}

void SdlDisplay::toggle_fullscreen() {
  if (placement_.toggle_fullscreen()) redraw_all();
}

void SdlDisplay::show(const RgbImage& image) {
  if (!renderer_) {
    if (const auto rows = surface_picture_.show(window_.get(), image, bar_on_ ? &bar_ : nullptr, bar_changed_)) {
      rows_shown_ = *rows;
      bar_changed_ = false;
    }
    present_s_ = surface_picture_.present_s();
    return;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
  const WindowLayout layout = lay_out_window(w, h, bar_on_);
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  renderer_picture_.draw_at(renderer_.get(), image, layout.picture);
  if (bar_on_) renderer_bar_.draw_at(renderer_.get(), bar_, layout.bar, bar_changed_);
  bar_changed_ = false;
  const std::uint64_t before = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer_.get());
  present_s_ =
      static_cast<double>(SDL_GetPerformanceCounter() - before) / static_cast<double>(SDL_GetPerformanceFrequency());
  rows_shown_ = h;
}

}  // namespace morbi
