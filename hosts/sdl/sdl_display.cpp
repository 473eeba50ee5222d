#include "hosts/sdl/sdl_display.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <SDL_syswm.h>  // after the standard headers: with X11 it brings Xlib and its macros
#if defined(__unix__)
#include <dlfcn.h>
#endif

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

// Whether a window manager looks after the window, so that asking for full screen gets it. On an
// X server without one (a kiosk, a bare X session for a projector) SDL's request goes unanswered:
// SDL then draws for the whole display into a window that kept its size, a cropped picture. The
// window manager says it is there on the root window (_NET_SUPPORTING_WM_CHECK). Xlib is the
// one SDL has loaded already; any other desktop has its own manager.
bool managed_by_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(__unix__)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto get_property = reinterpret_cast<GetWindowProperty>(dlsym(xlib, "XGetWindowProperty"));
  const auto release = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  bool managed = true;
  if (intern && get_property && release) {
    Display* display = info.info.x11.display;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    managed = false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    constexpr Atom kWindowAtom = 33;  // XA_WINDOW
    if (check != 0 && get_property(display, DefaultRootWindow(display), check, 0, 1, False, kWindowAtom, &type, &format,
                                   &count, &left, &data) == 0)
      managed = data != nullptr && count == 1;
    if (data) release(data);
  }
  dlclose(xlib);
  return managed;
#else
  (void)window;
  return true;
#endif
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

void default_window_size(int usable_w, int usable_h, int& w, int& h, bool bar, bool fill) {
  int unit_w = 0, unit_h = 0;
  scaled_window_size(1, bar, unit_w, unit_h);
  int k = std::min(usable_w / unit_w, usable_h / unit_h);
  k = std::clamp(k, 1, kLargestMultiple);
  scaled_window_size(k, bar, w, h);
  if (!fill) return;
  // A whole multiple leaves a 1024×768 projector a 640×528 window: the widest that fits instead.
  for (int pw = usable_w / 4 * 4; pw > w; pw -= 4) {
    const int ph = pw * 3 / 4 + (bar ? caption_bar_height(pw) : 0);
    if (ph <= usable_h) {
      w = pw;
      h = ph;
      return;
    }
  }
}

void clamp_window_size(int usable_w, int usable_h, int& w, int& h) {
  w = std::clamp(w, kUnitW, std::max(kUnitW, usable_w));
  h = std::clamp(h, kUnitH, std::max(kUnitH, usable_h));
}

SdlDisplay::SdlDisplay(const Look& start) {
  const bool bar = start.captions != CaptionChoice::Off;
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_DisplayMode desktop{};
  const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && known) usable = SDL_Rect{0, 0, desktop.w, desktop.h};
  const bool small_screen = known && desktop.w <= kFilledScreenW && desktop.h <= kFilledScreenH;
  // The usable bounds include no title bar: leave room for one.
  usable_w_ = usable.w;
  usable_h_ = usable.h - 48;
  bar_on_ = sized_for_bar_ = bar;
  int w = start.width, h = start.height;
  if (w > 0 && h > 0) clamp_window_size(usable_w_, usable_h_, w, h);
  else default_window_size(usable_w_, usable_h_, w, h, bar, small_screen);
  windowed_w_ = w;
  windowed_h_ = h;

  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!window_) throw no_window();
  SDL_SetWindowMinimumSize(window_.get(), kUnitW, kUnitH);
  // Full screen once the window is there, as F11 makes it: by the window manager, or by hand
  // where there is none.
  if (start.fullscreen) toggle_fullscreen();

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
  scaler_.forget();
  bar_scaler_.forget();
  surround_drawn_ = false;
}

void SdlDisplay::set_bar(const RgbImage* bar) {
  const bool on = bar != nullptr;
  if (on) bar_ = *bar;
  bar_changed_ = on;
  if (on == bar_on_) return;
  bar_on_ = on;
  fit_window_to_bar();
  redraw_all();
}

// The window grows by the bar's height below a picture of the width it has, or shrinks by the
// bar's height it shows: the same picture either way. A full-screen or maximised window keeps
// its size; its window is fitted when it comes back (note_resize).
void SdlDisplay::fit_window_to_bar() {
  if (sized_for_bar_ == bar_on_) return;
  if (fullscreen() || window_flagged(SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  int w = windowed_w_, h = windowed_h_;
  const WindowLayout now = lay_out_window(w, h, sized_for_bar_);
  h = bar_on_ ? h + caption_bar_height(now.picture.w) : h - now.bar.h;
  clamp_window_size(usable_w_, usable_h_, w, h);
  windowed_w_ = w;
  windowed_h_ = h;
  sized_for_bar_ = bar_on_;
  SDL_SetWindowSize(window_.get(), w, h);
}

void SdlDisplay::toggle_fullscreen() {
  SDL_Window* window = window_.get();
  if (covering_display_) {  // back to the window as it was
    covering_display_ = false;
    SDL_SetWindowSize(window, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window, windowed_x_, windowed_y_);
    redraw_all();
    return;
  }
  if (!fullscreen() && !managed_by_window_manager(window)) {
    // No window manager to ask: the window itself is laid over the whole display.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &display) != 0) return;
    SDL_GetWindowPosition(window, &windowed_x_, &windowed_y_);
    covering_display_ = true;
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
    SDL_RaiseWindow(window);
    redraw_all();
    return;
  }
  SDL_SetWindowFullscreen(window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlDisplay::window_flagged(Uint32 flags) const { return (SDL_GetWindowFlags(window_.get()) & flags) != 0; }

bool SdlDisplay::fullscreen() const { return covering_display_ || window_flagged(SDL_WINDOW_FULLSCREEN_DESKTOP); }

void SdlDisplay::windowed_size(int& w, int& h) const {
  w = windowed_w_;
  h = windowed_h_;
}

void SdlDisplay::note_resize() {
  if (fullscreen() || window_flagged(SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window_.get(), &windowed_w_, &windowed_h_);
  fit_window_to_bar();  // the bar came or went while the window was full screen or maximised
}

void SdlDisplay::show(const RgbImage& image) {
  if (!renderer_) {
    show_on_surface(image);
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
  SDL_RenderPresent(renderer_.get());
  rows_shown_ = h;
}

void SdlDisplay::fill_surround(SDL_Surface* surface, const WindowLayout& layout, std::uint32_t black) {
  const PictureRect& p = layout.picture;
  const int bottom = p.y + p.h + layout.bar.h;  // the bar lies right under the picture, as wide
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

void SdlDisplay::show_on_surface(const RgbImage& image) {
  // A resized window has a new surface: SDL makes it here, and all of it is drawn.
  SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
  if (!surface || surface->format->BytesPerPixel != 4) return;
  if (surface != surface_) redraw_all();
  surface_ = surface;
  const WindowLayout layout = lay_out_window(surface->w, surface->h, bar_on_);
  if (!(layout.picture == surface_layout_.picture) || !(layout.bar == surface_layout_.bar)) redraw_all();
  surface_layout_ = layout;
  const SDL_PixelFormat& f = *surface->format;
  const PixelLayout pixel_layout{f.Rshift, f.Gshift, f.Bshift, f.Amask};
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
  const bool whole = !surround_drawn_;
  if (whole) {
    fill_surround(surface, layout, pixel_layout.always);  // black with the pixels' alpha
    surround_drawn_ = true;
  }
  spans_ = scaler_.draw_in(image, pixels, surface->pitch, surface->w, surface->h, layout.picture, pixel_layout);
  // The bar is drawn again only when its image, its place or the window changed.
  if (bar_on_ && (bar_changed_ || whole)) {
    const std::vector<RowSpan>& bar_spans =
        bar_scaler_.draw_in(bar_, pixels, surface->pitch, surface->w, surface->h, layout.bar, pixel_layout);
    spans_.insert(spans_.end(), bar_spans.begin(), bar_spans.end());
  }
  bar_changed_ = false;
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  rows_shown_ = 0;
  if (whole) {
    rows_shown_ = surface->h;
    const SDL_Rect all{0, 0, surface->w, surface->h};
    if (SDL_UpdateWindowSurfaceRects(window_.get(), &all, 1) != 0) redraw_all();
    return;
  }
  for (const RowSpan& span : spans_) rows_shown_ += span.count;
  if (spans_.empty()) return;
  // Rows a few apart go to the desktop as one: one request costs more than a few rows. The
  // picture and the bar are as wide and lie at the same columns.
  constexpr int kJoinGap = 16;
  const PictureRect& picture = layout.picture;
  rects_.clear();
  for (const RowSpan& span : spans_) {
    if (!rects_.empty() && span.first - (rects_.back().y + rects_.back().h) <= kJoinGap)
      rects_.back().h = span.first + span.count - rects_.back().y;
    else rects_.push_back(SDL_Rect{picture.x, span.first, picture.w, span.count});
  }
  if (SDL_UpdateWindowSurfaceRects(window_.get(), rects_.data(), static_cast<int>(rects_.size())) != 0) redraw_all();
}

}  // namespace morbi
