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

#include "console/render.h"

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

class SharpScaler {
 public:
  /// Draws `image` into `pixels` (out_w × out_h pixels, `pitch` bytes a row) and returns the rows
  /// written, in order. The first call, a change of output size or layout, and a call after
  /// forget() write every row, letterbox included; a change of the image's size writes the rows
  /// that come out different; otherwise only the rows that show a changed row of the image.
  const std::vector<RowSpan>& draw(const RgbImage& image, std::uint32_t* pixels, int pitch, int out_w, int out_h,
                                   PixelLayout layout);
  /// As draw(), but the image fills `area` of the output (which must lie within it) and no
  /// pixel outside the area is written: the first call, a new output, layout or area, and a
  /// call after forget() write every row of the area.
  const std::vector<RowSpan>& draw_in(const RgbImage& image, std::uint32_t* pixels, int pitch, int out_w, int out_h,
                                      PictureRect area, PixelLayout layout);
  /// The output's pixels can no longer be trusted (a new window surface): redraw all next time.
  void forget() { valid_ = false; }
  /// Where the picture lies in the output of the last draw.
  PictureRect picture() const { return picture_; }

 private:
  // One output column or row: the two image columns (rows) it mixes and the weight of the
  // second, in 128ths.
  struct Tap {
    int first = 0, second = 0, weight = 0;
  };
  static std::vector<Tap> taps(int source, int multiple, int output);
  const std::vector<RowSpan>& draw_area(const RgbImage& image, std::uint32_t* pixels, int pitch, int out_w, int out_h,
                                        PictureRect area, PixelLayout layout, bool letterbox);
  void prepare(const RgbImage& image, int out_w, int out_h, PictureRect area, PixelLayout layout);
  void mix_columns(const RgbImage& image, int row);
  std::uint32_t pack(unsigned r, unsigned g, unsigned b) const;

  bool valid_ = false;
  int src_w_ = 0, src_h_ = 0, out_w_ = 0, out_h_ = 0;
  PixelLayout layout_;
  PictureRect picture_;
  int repeat_ = 0;                        // each image pixel's columns, when the picture is a whole multiple wide
  std::vector<Tap> columns_;              // one per picture column
  std::vector<Tap> rows_;                 // one per picture row
  std::vector<std::uint8_t> previous_;    // the image last drawn
  std::vector<std::uint32_t> packed_;     // per image row: its pixels in the layout
  std::vector<std::uint32_t> plain_;      // per image row: its pixels at every picture column
  std::vector<bool> changed_;             // per image row, this call
  std::vector<std::uint32_t> mixed_row_;  // an output row that mixes two image rows
  std::vector<RowSpan> spans_;
};

}  // namespace morbi
