#include "hosts/sdl/sdl_session.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/sdl/desktop_probe.h"

namespace morbi {
namespace {

constexpr const char* kDesktopEntry = "io.github.morbilantesca.Morbilantesca";
// Where the desktop is an X11 or Wayland display that the environment names.
#if defined(_WIN32) || defined(__APPLE__) || defined(__EMSCRIPTEN__) || defined(__ANDROID__)
constexpr bool kDesktopNamedByEnvironment = false;
#else
constexpr bool kDesktopNamedByEnvironment = true;
#endif

bool unset(const char* name) {
  const char* value = std::getenv(name);
  return !value || !*value;
}

// Over ssh or on a text console there is no desktop to reach: say so at once, before SDL's
// search for one prints its own complaints. A driver named in SDL_VIDEODRIVER is tried anyway.
bool no_desktop_in_sight() {
  return kDesktopNamedByEnvironment && unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}
// Only the desktops the environment names are tried, so a display that cannot be reached
// fails at once with the reason, without a search through drivers that cannot show anything.
void look_only_for_named_desktops() {
  if (!kDesktopNamedByEnvironment || !unset("SDL_VIDEODRIVER")) return;
  std::string drivers;
  if (!unset("DISPLAY")) drivers = "x11";
  if (!unset("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}
bool shows_nothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }
// SDL_VIDEODRIVER holds one driver's name or a comma-separated list of them.
bool asked_for(std::string_view driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  std::string_view list = asked;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == driver) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

SdlSession::SdlSession() {
  // A game of reading and thinking: let the desktop blank the screen as it always does.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "MORBILANTESCA");
  // A game in a window: a compositor that steps aside for it only makes the desktop flicker.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's class is the desktop entry's name, so docks show the game's own icon.
  setenv("SDL_VIDEO_X11_WMCLASS", kDesktopEntry, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopEntry, 0);
  if (no_desktop_in_sight())
    throw std::runtime_error(
        "cannot open a window (neither DISPLAY nor WAYLAND_DISPLAY is set); a graphical desktop is needed");
  look_only_for_named_desktops();
  // Without a graphics processor the window's pixels go to the desktop as they are, not
  // through a hidden OpenGL texture (which SDL would otherwise probe for). Set here, before
  // any other thread of SDL's reads a hint.
  if (!has_graphics_processor()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("cannot open a window (") + SDL_GetError() +
                             "); a graphical desktop is needed");
  // Without a desktop SDL settles for a driver that shows nothing; the game would then run
  // unseen. Only a player who asks for such a driver by name gets it.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && shows_nothing(driver) && !asked_for(driver)) {
    SDL_Quit();
    throw std::runtime_error("cannot open a window (no desktop display was found); a graphical desktop is needed");
  }
}

SdlSession::~SdlSession() { SDL_Quit(); }

std::string desktop_locale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (!unset(name)) return std::getenv(name);
  std::string locale;
  if (SDL_Locale* preferred = SDL_GetPreferredLocales()) {
    if (preferred[0].language) {
      locale = preferred[0].language;
      if (preferred[0].country) locale += std::string("_") + preferred[0].country;
    }
    SDL_free(preferred);
  }
  return locale;
}

}  // namespace morbi
