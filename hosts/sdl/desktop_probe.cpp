#include "hosts/sdl/desktop_probe.h"

#include <filesystem>
#include <system_error>

#include <SDL_syswm.h>  // after the standard headers: with X11 it brings Xlib and its macros
#if defined(__unix__)
#include <dlfcn.h>
#endif

namespace morbi {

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

}  // namespace morbi
