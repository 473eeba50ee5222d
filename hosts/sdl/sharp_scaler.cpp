#include "hosts/sdl/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "hosts/kit/monitor_shape.h"

namespace morbi {
namespace {

constexpr int kWeightBits = 7;  // weights in 128ths: a mixed colour ×128 fits in 16 bits
constexpr int kOne = 1 << kWeightBits;

std::uint32_t* output_row(std::uint32_t* pixels, int pitch, int y) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                          static_cast<std::ptrdiff_t>(y) * pitch);
}

}  // namespace

PictureRect letterbox_4_3(int w, int h) {
  int pw = w;
  int ph = monitor_shape::height_for(w);
  if (ph > h) {
    ph = h;
    pw = monitor_shape::width_for(h);
  }
  return PictureRect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The image, `multiple` times enlarged by repeating its pixels, is sampled at the centre of
// each of `output` pixels in 16.16 fixed point; the fraction between the two enlarged pixels
// either side becomes the weight, and the enlarged pixels are traced back to the image's own.
// Outside the outermost centres the edge pixel holds.
std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int multiple, int output) {
  if (output <= 0) return {};  // a window too small to show any of the picture
  const int enlarged = source * multiple;
  const std::int64_t step = (static_cast<std::int64_t>(enlarged) << 16) / output;
  const std::int64_t start = (step + 1) / 2 - (1 << 15);
  std::vector<Tap> result(static_cast<std::size_t>(output));
  for (int i = 0; i < output; ++i) {
    const std::int64_t at = start + step * i;
    int index = 0;
    int weight = 0;
    if (at >= 0) {
      index = static_cast<int>(at >> 16);
      weight = static_cast<int>((at >> (16 - kWeightBits)) & (kOne - 1));
      if (index > enlarged - 2) {
        index = std::max(0, enlarged - 2);
        weight = enlarged > 1 ? kOne : 0;
      }
    }
    const int second = std::min(index + 1, enlarged - 1);
    result[static_cast<std::size_t>(i)] = Tap{index / multiple, second / multiple, weight};
  }
  return result;
}

void SharpScaler::prepare(const RgbImage& image, const OutputPixels& out, PictureRect area) {
  Scaling& s = scaling_;
  s.src_w = image.width;
  s.src_h = image.height;
  s.out_w = out.width;
  s.out_h = out.height;
  s.layout = out.layout;
  s.picture = area;
  const int kx = std::max(1, area.w / s.src_w);
  const int ky = std::max(1, area.h / s.src_h);
  s.columns = taps(s.src_w, kx, area.w);
  s.rows = taps(s.src_h, ky, area.h);
  // A picture a whole multiple of the image wide repeats each pixel kx times, unmixed.
  s.repeat = area.w == s.src_w * kx ? kx : 0;
  const auto h = static_cast<std::size_t>(s.src_h);
  packed_.resize(static_cast<std::size_t>(s.src_w));
  for (PlainRow& plain : plain_) plain.pixels.resize(static_cast<std::size_t>(area.w));
  mixed_row_.resize(static_cast<std::size_t>(area.w));
  changed_.assign(h, true);
  previous_ = image.rgb;
}

// The letterbox: black above, below and either side of the picture.
void SharpScaler::fill_letterbox(const OutputPixels& out) const {
  const std::uint32_t black = pack(0, 0, 0);
  const PictureRect& p = scaling_.picture;
  for (int y = 0; y < out.height; ++y) {
    std::uint32_t* row = output_row(out.pixels, out.pitch, y);
    if (y < p.y || y >= p.y + p.h) {
      std::fill_n(row, out.width, black);
    } else {
      std::fill_n(row, p.x, black);
      std::fill(row + p.x + p.w, row + out.width, black);
    }
  }
}

std::uint32_t SharpScaler::pack(unsigned r, unsigned g, unsigned b) const {
  const PixelLayout& l = scaling_.layout;
  return l.always | (r << l.red_shift) | (g << l.green_shift) | (b << l.blue_shift);
}

namespace {

// a × (128 − weight) + b × weight, in 128ths, on the four bytes of two pixels at once: two
// bytes a half, each with room for its product in the 16 bits it has.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, unsigned weight) {
  const unsigned other = kOne - weight;
  const std::uint32_t even = (((a & 0x00FF00FFu) * other + (b & 0x00FF00FFu) * weight) >> kWeightBits) & 0x00FF00FFu;
  const std::uint32_t odd =
      ((((a >> 8) & 0x00FF00FFu) * other + ((b >> 8) & 0x00FF00FFu) * weight) >> kWeightBits) & 0x00FF00FFu;
  return even | (odd << 8);
}

// mix() on two whole rows of `n` pixels, written byte by byte (each byte a colour, or the alpha
// that is the same in both) so that the compiler works on many bytes at once.
__attribute__((target_clones("avx2", "default"))) void mix_rows(const std::uint32_t* a, const std::uint32_t* b,
                                                                std::uint32_t* out, std::size_t n, unsigned weight) {
  const auto* __restrict from_a = reinterpret_cast<const std::uint8_t*>(a);
  const auto* __restrict from_b = reinterpret_cast<const std::uint8_t*>(b);
  auto* __restrict to = reinterpret_cast<std::uint8_t*>(out);
  const auto w = static_cast<std::uint16_t>(weight);
  const auto other = static_cast<std::uint16_t>(kOne - weight);
  for (std::size_t i = 0; i < n * 4; ++i)
    to[i] = static_cast<std::uint8_t>((from_a[i] * other + from_b[i] * w) >> kWeightBits);
}

// Each of `n` pixels `K` times over: the count known to the compiler, so no loop a pixel.
template <int K>
void repeat_each(const std::uint32_t* __restrict from, std::size_t n, std::uint32_t* __restrict to) {
  for (std::size_t x = 0; x < n; ++x)
    for (int k = 0; k < K; ++k) to[x * K + static_cast<std::size_t>(k)] = from[x];
}

}  // namespace

// One image row as pixels of the layout, then at every picture column, into `plain`.
void SharpScaler::mix_columns(const RgbImage& image, int row, std::uint32_t* plain) {
  const Scaling& s = scaling_;
  const std::uint8_t* src = image.rgb.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(s.src_w) * 3;
  std::uint32_t* packed = packed_.data();
  for (int x = 0; x < s.src_w; ++x, src += 3) packed[x] = pack(src[0], src[1], src[2]);
  if (s.repeat > 0) {
    const auto n = static_cast<std::size_t>(s.src_w);
    switch (s.repeat) {
      case 1: std::copy_n(packed, n, plain); break;
      case 2: repeat_each<2>(packed, n, plain); break;
      case 3: repeat_each<3>(packed, n, plain); break;
      case 4: repeat_each<4>(packed, n, plain); break;
      case 5: repeat_each<5>(packed, n, plain); break;
      case 6: repeat_each<6>(packed, n, plain); break;
      default:
        for (std::size_t x = 0; x < n; ++x) plain = std::fill_n(plain, s.repeat, packed[x]);
        break;
    }
    return;
  }
  for (int x = 0; x < s.picture.w; ++x) {
    const Tap& t = s.columns[static_cast<std::size_t>(x)];
    plain[x] =
        t.weight == 0 ? packed[t.first] : mix(packed[t.first], packed[t.second], static_cast<unsigned>(t.weight));
  }
}

// The image row `row` at every picture column: one of the two kept, or worked out in place of
// the older of them.
const std::uint32_t* SharpScaler::plain_row(const RgbImage& image, int row) {
  for (int i = 0; i < 2; ++i) {
    if (plain_[i].image_row == row) {
      older_plain_ = 1 - i;
      return plain_[i].pixels.data();
    }
  }
  PlainRow& plain = plain_[older_plain_];
  older_plain_ = 1 - older_plain_;
  mix_columns(image, row, plain.pixels.data());
  plain.image_row = row;
  return plain.pixels.data();
}

const ScaledPicture& SharpScaler::draw(const RgbImage& image, const OutputPixels& out) {
  return draw_area(image, out, letterbox_4_3(out.width, out.height), true);
}

const ScaledPicture& SharpScaler::draw_in(const RgbImage& image, const OutputPixels& out, PictureRect area) {
  return draw_area(image, out, area, false);
}

const ScaledPicture& SharpScaler::draw_area(const RgbImage& image, const OutputPixels& out, PictureRect area,
                                            bool letterbox) {
  std::vector<RowSpan>& spans = drawn_.rows;
  spans.clear();
  drawn_.picture = area;
  if (image.width <= 0 || image.height <= 0 || out.width <= 0 || out.height <= 0) return drawn_;
  if (!letterbox && (area.w <= 0 || area.h <= 0)) return drawn_;
  // A new output (or one whose pixels were lost) is drawn whole, letterbox included. A new
  // image size on the same output (another screen mode) rescales every row, but only the
  // rows that come out different from what the output shows are written and reported: the
  // black rows two screens share stay as they are.
  const Scaling& s = scaling_;
  const bool whole =
      !valid_ || out.width != s.out_w || out.height != s.out_h || !(out.layout == s.layout) || !(area == s.picture);
  const bool resized = !whole && (image.width != s.src_w || image.height != s.src_h);
  if (whole || resized) {
    prepare(image, out, area);
    if (whole && letterbox) fill_letterbox(out);
    valid_ = true;
  } else {
    const std::size_t row_bytes = static_cast<std::size_t>(s.src_w) * 3;
    for (int r = 0; r < s.src_h; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * row_bytes;
      const bool changed = std::memcmp(previous_.data() + at, image.rgb.data() + at, row_bytes) != 0;
      if (changed) std::memcpy(previous_.data() + at, image.rgb.data() + at, row_bytes);
      changed_[static_cast<std::size_t>(r)] = changed;
    }
  }
  // The rows kept are of the image of the last draw.
  for (PlainRow& plain : plain_) plain.image_row = -1;

  const PictureRect& p = s.picture;
  const auto w = static_cast<std::size_t>(p.w);
  const std::size_t row_bytes = w * sizeof(std::uint32_t);
  for (int y = 0; y < p.h; ++y) {
    const Tap& t = s.rows[static_cast<std::size_t>(y)];
    if (!changed_[static_cast<std::size_t>(t.first)] && !changed_[static_cast<std::size_t>(t.second)]) continue;
    std::uint32_t* row_out = output_row(out.pixels, out.pitch, p.y + y) + p.x;
    const int only = t.weight == 0 ? t.first : t.weight == kOne ? t.second : t.first == t.second ? t.first : -1;
    const std::uint32_t* row = nullptr;
    if (only >= 0) {
      row = plain_row(image, only);
    } else {
      const std::uint32_t* a = plain_row(image, t.first);
      const std::uint32_t* b = plain_row(image, t.second);
      const auto weight = static_cast<unsigned>(t.weight);
      // Mixed straight into the output, unless it is to be compared with what is there first.
      mix_rows(a, b, resized ? mixed_row_.data() : row_out, w, weight);
      row = resized ? mixed_row_.data() : nullptr;
    }
    if (resized && std::memcmp(row_out, row, row_bytes) == 0) continue;
    if (row) std::memcpy(row_out, row, row_bytes);
    const int output_y = p.y + y;
    if (!spans.empty() && spans.back().first + spans.back().count == output_y) ++spans.back().count;
    else spans.push_back(RowSpan{output_y, 1});
  }
  if (whole) spans.assign(1, letterbox ? RowSpan{0, out.height} : RowSpan{p.y, p.h});
  return drawn_;
}

}  // namespace morbi
