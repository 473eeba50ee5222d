#include "hosts/sdl/window_layout.h"

#include <algorithm>

#include "console/adapter.h"
#include "hosts/kit/monitor_shape.h"
#include "hosts/sdl/caption_bar.h"

namespace morbi {

int caption_bar_height(int picture_w) { return (picture_w * kBarHeight + kBarWidth / 2) / kBarWidth; }

WindowLayout lay_out_window(int w, int h, bool bar) {
  WindowLayout layout;
  if (!bar) {
    layout.picture = letterbox_4_3(w, h);
    return layout;
  }
  // The picture and the bar together are the monitor's height and the bar's (3/4 + 3/40 of the
  // width, about 33:40 in all); both heights are rounded, so the widest that fits is looked for
  // from a little above.
  using monitor_shape::kAcross, monitor_shape::kDown;
  const int widest = h * kAcross * kBarWidth / (kDown * kBarWidth + kAcross * kBarHeight);
  int pw = std::max(0, std::min(w, widest + 2));
  while (pw > 0 && monitor_shape::height_for(pw) + caption_bar_height(pw) > h) --pw;
  const int ph = monitor_shape::height_for(pw);
  const int bh = caption_bar_height(pw);
  const int x = (w - pw) / 2;
  const int y = (h - ph - bh) / 2;
  layout.picture = PictureRect{x, y, pw, ph};
  layout.bar = PictureRect{x, y + ph, pw, bh};
  return layout;
}

void scaled_window_size(int scale, bool bar, int& w, int& h) {
  w = kGraphicsWidth * scale;
  h = monitor_shape::height_for(w) + (bar ? caption_bar_height(w) : 0);
}

void remembered_window_size(bool bar, int& w, int& h) {
  if (w <= 0 || h <= 0) return;
  int least_w = 0, least_h = 0;
  scaled_window_size(2, bar, least_w, least_h);
  w = std::max(w, least_w);
  h = std::max(h, least_h);
}

}  // namespace morbi
