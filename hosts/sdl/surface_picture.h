// The picture and the caption bar as the game's own scaler draws them straight into the window's
// pixels, where there is no graphics processor: only the rows that changed are drawn, and only
// those are handed to the desktop. No OpenGL in software, no texture uploads, no second scaling
// pass.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "hosts/kit/render.h"
#include "hosts/sdl/sharp_scaler.h"
#include "hosts/sdl/window_layout.h"

namespace morbi {

class SurfacePicture {
 public:
  /// Takes on the window's pixels if they are of the kind the scaler writes (32 bits, a byte a
  /// colour); false when the window needs SDL's renderer instead.
  bool adopt(SDL_Window* window);
  /// The window's pixels were lost: the next show() draws all of them, the black around
  /// included.
  void forget();
  /// Draws `image`, and `bar` below it when there is one (again only when `bar_changed` or the
  /// window is drawn whole), and hands the rows drawn to the desktop. How many rows of the
  /// window were drawn; none at all when its pixels could not be had.
  std::optional<int> show(SDL_Window* window, const RgbImage& image, const RgbImage* bar, bool bar_changed);
  /// How long the last show() waited for the desktop to take the rows, in seconds.
  double present_s() const { return present_s_; }

 private:
  void fill_surround(SDL_Surface* surface, std::uint32_t black) const;
  // Hands the rows of spans_ to the desktop; false when it would not take them.
  bool update_rows(SDL_Window* window);

  SharpScaler scaler_;
  SharpScaler bar_scaler_;
  SDL_Surface* surface_ = nullptr;  // the window's pixels the scaler last drew into
  WindowLayout layout_;             // where the picture and the bar lie in them
  bool surround_drawn_ = false;     // the black around the picture and the bar is there
  std::vector<RowSpan> spans_;      // the rows the last show() drew
  std::vector<SDL_Rect> rects_;
  double present_s_ = 0;
};

}  // namespace morbi
