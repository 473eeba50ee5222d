// Screen pictures as PNG files: only the script host and the tools write them, so only they
// link libpng.
#pragma once

#include "hosts/kit/render.h"

namespace morbi {

/// Writes an RGB image as a PNG with libpng; throws std::runtime_error naming the file.
void write_png(const RgbImage& image, const char* path);

}  // namespace morbi
