/*
 * Keeps the size and place the window returns to apart from what it has while full screen,
 * maximised or minimised. The constructor works out the first size before there is a window;
 * `attach()` must come before any method that toggles or resizes. Resizes then pass through
 * `note_resize()`, which records the new size and lets `fit_to_bar()` settle a bar change put off
 * meanwhile.
 */
#include "hosts/sdl/window_placement.h"

#include <algorithm>

#include "hosts/sdl/desktop_probe.h"
#include "hosts/sdl/window_layout.h"
#include "hosts/sdl/window_size.h"

namespace morbi {

WindowPlacement::WindowPlacement(const Look& start) : sized_for_bar_(bar_below(start)) {
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_DisplayMode desktop{};
  const bool known = SDL_GetDesktopDisplayMode(0, &desktop) == 0;
  // If both queries fail, the 1280 × 1024 set above stands.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && known) usable = SDL_Rect{0, 0, desktop.w, desktop.h};
  const bool small_screen = known && desktop.w <= kFilledScreenW && desktop.h <= kFilledScreenH;
  // The usable bounds include no title bar: leave room for one.
  usable_w_ = usable.w;
  usable_h_ = usable.h - 48;
  int w = start.width, h = start.height;
  if (w > 0 && h > 0) clamp_window_size(usable_w_, usable_h_, w, h);
  else default_window_size(usable_w_, usable_h_, w, h, bar_below(start), small_screen);
  windowed_w_ = w;
  windowed_h_ = h;
}

bool WindowPlacement::toggle_fullscreen() {
  if (covering_display_) {  // back to the window as it was
    covering_display_ = false;
    SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    return true;
  }
  if (!fullscreen() && !managed_by_window_manager(window_)) {
    // No window manager to ask: the window itself is laid over the whole display.
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) != 0) return false;
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    // Set before the window grows, so that `note_resize()` ignores the display's size and the
    // windowed one survives for the way back.
    covering_display_ = true;
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    return true;
  }
  SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  return false;
}

bool WindowPlacement::flagged(Uint32 flags) const { return (SDL_GetWindowFlags(window_) & flags) != 0; }

bool WindowPlacement::fullscreen() const { return covering_display_ || flagged(SDL_WINDOW_FULLSCREEN_DESKTOP); }

void WindowPlacement::windowed_size(int& w, int& h) const {
  w = windowed_w_;
  h = windowed_h_;
}

void WindowPlacement::note_resize(bool bar_on) {
  if (fullscreen() || flagged(SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  fit_to_bar(bar_on);
}

void WindowPlacement::fit_to_bar(bool bar_on) {
  // While a change is put off, `sized_for_bar_` keeps its old value, and that mismatch is what a
  // later call acts on.
  if (sized_for_bar_ == bar_on) return;
  if (fullscreen() || flagged(SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
  int w = windowed_w_, h = windowed_h_;
  const WindowLayout now = lay_out_window(w, h, sized_for_bar_);
  // The layout is taken with the old bar state: 640 × 480 without a bar gains 48 rows and becomes
  // 640 × 528, and losing the bar takes the same 48 away.
  h = bar_on ? h + caption_bar_height(now.picture.w) : h - now.bar.h;
  clamp_window_size(usable_w_, usable_h_, w, h);
  windowed_w_ = w;
  windowed_h_ = h;
  sized_for_bar_ = bar_on;
  // Comes last, so a resize report finds the bar state already agreeing and does not add the
  // height twice.
  SDL_SetWindowSize(window_, w, h);
}

}  // namespace morbi
