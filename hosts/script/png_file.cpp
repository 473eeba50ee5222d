// Screen pictures as PNG files, for the script host's frames and the tools.
#include "hosts/script/png_file.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace morbi {
namespace {

// Handed to libpng as its error pointer: it carries the way back into write_png and the text to
// report there.
struct PngFailure {
  std::jmp_buf jump;
  char message[256] = "";
};

// libpng requires that this handler does not return. The message is copied, cut to 255 characters,
// before the jump abandons libpng's frames.
void png_error_handler(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(failure->jump, 1);
}

// Empty so that warnings do not reach stderr, where libpng's default handler would print them.
void png_warning_handler(png_structp, png_const_charp) {}

}  // namespace

void write_png(const RgbImage& image, const char* path) {
  const std::string where = std::string("cannot write the picture '") + path + "': ";
  // The row pointers below rely on this exact size: 640 by 200 pixels must come with 384000 bytes.
  // The factors are widened first so that the product is not computed in int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
    throw std::runtime_error(where + "the image has no pixels or the wrong number of them");
  std::FILE* file = std::fopen(path, "wb");
  if (!file) throw std::runtime_error(where + std::strerror(errno));

  std::vector<png_const_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<std::size_t>(y)] = image.rgb.data() + static_cast<std::size_t>(y) * image.width * 3;

  PngFailure failure;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, png_error_handler, png_warning_handler);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // png_destroy_write_struct accepts null pointers, so one branch serves both failures.
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error(where + "libpng could not start");
  }
  // An error in the calls below comes back here with 1. The strings and the row vector are made
  // before this point because longjmp runs no destructors; the throw then destroys them normally.
  if (setjmp(failure.jump)) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error(where + failure.message);
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_rows(png, const_cast<png_bytepp>(rows.data()), static_cast<png_uint_32>(image.height));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only at the close, so a full disk can first show here.
  if (std::fclose(file) != 0) throw std::runtime_error(where + std::strerror(errno));
}

}  // namespace morbi
