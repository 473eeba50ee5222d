#include "hosts/sdl/window_size.h"

#include <algorithm>

#include "hosts/kit/monitor_shape.h"
#include "hosts/sdl/window_layout.h"

namespace morbi {
namespace {

constexpr int kLargestMultiple = 4;  // 1280×960: larger is not sharper, only heavier

}  // namespace

void default_window_size(int usable_w, int usable_h, int& w, int& h, bool bar, bool fill) {
  int unit_w = 0, unit_h = 0;
  scaled_window_size(1, bar, unit_w, unit_h);
  int k = std::min(usable_w / unit_w, usable_h / unit_h);
  k = std::clamp(k, 1, kLargestMultiple);
  scaled_window_size(k, bar, w, h);
  if (!fill) return;
  // A whole multiple leaves a 1024×768 projector a 640×528 window: the widest that fits instead.
  constexpr int step = monitor_shape::kAcross;
  for (int pw = usable_w / step * step; pw > w; pw -= step) {
    const int ph = monitor_shape::height_for(pw) + (bar ? caption_bar_height(pw) : 0);
    if (ph <= usable_h) {
      w = pw;
      h = ph;
      return;
    }
  }
}

void clamp_window_size(int usable_w, int usable_h, int& w, int& h) {
  w = std::clamp(w, kSmallestWindowW, std::max(kSmallestWindowW, usable_w));
  h = std::clamp(h, kSmallestWindowH, std::max(kSmallestWindowH, usable_h));
}

}  // namespace morbi
