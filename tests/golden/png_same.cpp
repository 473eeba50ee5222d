// png_same: whether two PNG files hold the same picture, pixel for pixel (the bytes may differ
// with the compressor's version). Exit status 0 when they do, 1 when they differ, 2 when a file
// cannot be read; what differs goes to stderr.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Picture {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<png_byte> rgba;
};

bool read_picture(const char* path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "png_same: cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "png_same: cannot decode %s: %s\n", path, image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_same EXPECTED.png ACTUAL.png\n");
    return 2;
  }
  Picture expected;
  Picture actual;
  if (!read_picture(argv[1], expected) || !read_picture(argv[2], actual)) return 2;
  if (expected.width != actual.width || expected.height != actual.height) {
    std::fprintf(stderr, "png_same: %s is %ux%u, %s is %ux%u\n", argv[1], expected.width, expected.height, argv[2],
                 actual.width, actual.height);
    return 1;
  }
  for (std::size_t i = 0; i < expected.rgba.size(); ++i) {
    if (expected.rgba[i] != actual.rgba[i]) {
      const std::size_t pixel = i / 4;
      std::fprintf(stderr, "png_same: first difference at pixel (%zu, %zu) of %s\n", pixel % expected.width,
                   pixel / expected.width, argv[2]);
      return 1;
    }
  }
  return 0;
}
