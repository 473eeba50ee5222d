// The window's picture made on the processor, in one pass: the adapter's RGB image enlarged by
// whole multiples with nearest-neighbour sampling, then only the remaining fraction
// interpolated, straight into the window's 32-bit pixels, letterboxed in black at 4:3.
//
// Every output row depends on at most two of the image's rows, so the scaler redraws only the
// rows whose image rows changed since the last call and says which ones it wrote. No SDL here:
// the scaler is tested and benchmarked on plain memory.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/kit/render.h"

namespace morbi {

/// Where a picture of the old monitor's 4:3 shape lies, centred in an output of w × h pixels.
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect letterbox_4_3(int w, int h);

/// A 32-bit pixel with 8 bits a colour: where each colour's byte lies, and the bits that are
/// set in every pixel (an opaque alpha, say).
struct PixelLayout {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  std::uint32_t always = 0;
  bool operator==(const PixelLayout&) const = default;
};

/// Output rows [first, first + count) that were written.
struct RowSpan {
  int first = 0, count = 0;
};

/// The pixels a scaler draws into: `width` × `height` 32-bit pixels of `layout`, `pitch` bytes a
/// row.
struct OutputPixels {
  std::uint32_t* pixels = nullptr;
  int pitch = 0;
  int width = 0, height = 0;
  PixelLayout layout;
};

/// What one draw did: where the picture lies in the output, and the output rows it wrote, in
/// order.
struct ScaledPicture {
  PictureRect picture;
  std::vector<RowSpan> rows;
};

class SharpScaler {
 public:
  /// Draws `image` into `out`, letterboxed at 4:3. The first call, a change of output size or
  /// layout, and a call after forget() write every row, letterbox included; a change of the
  /// image's size writes the rows that come out different; otherwise only the rows that show a
  /// changed row of the image.
  const ScaledPicture& draw(const RgbImage& image, const OutputPixels& out);
  /// As draw(), but the image fills `area` of the output (which must lie within it) and no
  /// pixel outside the area is written: the first call, a new output, layout or area, and a
  /// call after forget() write every row of the area.
  const ScaledPicture& draw_in(const RgbImage& image, const OutputPixels& out, PictureRect area);
  /// The output's pixels can no longer be trusted (a new window surface): redraw all next time.
  void forget() { valid_ = false; }

 private:
  // One output column or row: the two image columns (rows) it mixes and the weight of the
  // second, in 128ths.
  struct Tap {
    int first = 0, second = 0, weight = 0;
  };
  // The scaling of one image size into one area of one output, as prepare() works it out.
  struct Scaling {
    int src_w = 0, src_h = 0, out_w = 0, out_h = 0;
    PixelLayout layout;
    PictureRect picture;
    int repeat = 0;            // each image pixel's columns, when the picture is a whole multiple wide
    std::vector<Tap> columns;  // one per picture column
    std::vector<Tap> rows;     // one per picture row
  };
  // An image row at every picture column. Output rows go down the picture and each shows at
  // most two neighbouring image rows, so two of them, worked out when first wanted in a draw,
  // are all a draw keeps: a few kilobytes, not the whole picture's width for every image row.
  struct PlainRow {
    int image_row = -1;  // -1: none yet in this draw
    std::vector<std::uint32_t> pixels;
  };
  static std::vector<Tap> taps(int source, int multiple, int output);
  const ScaledPicture& draw_area(const RgbImage& image, const OutputPixels& out, PictureRect area, bool letterbox);
  void prepare(const RgbImage& image, const OutputPixels& out, PictureRect area);
  void fill_letterbox(const OutputPixels& out) const;
  const std::uint32_t* plain_row(const RgbImage& image, int row);
  void mix_columns(const RgbImage& image, int row, std::uint32_t* plain);
  std::uint32_t pack(unsigned r, unsigned g, unsigned b) const;

  bool valid_ = false;
  Scaling scaling_;
  std::vector<std::uint8_t> previous_;    // the image last drawn
  std::vector<std::uint32_t> packed_;     // one image row's pixels in the layout
  PlainRow plain_[2];                     // the last two image rows wanted, at every picture column
  int older_plain_ = 0;                   // the one of them to be worked out next
  std::vector<bool> changed_;             // per image row, this call
  std::vector<std::uint32_t> mixed_row_;  // an output row that mixes two image rows
  ScaledPicture drawn_;
};

}  // namespace morbi
