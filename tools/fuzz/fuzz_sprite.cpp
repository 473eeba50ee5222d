// A sprite file from arbitrary bytes, read as the podium and lesson read theirs, then placed on
// the graphics screen anywhere, partly off it included. Placing it twice with XOR must give back
// the screen it was placed on.
#include <cstdlib>

#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const auto count = static_cast<std::size_t>(in.number(0, 600));
  const auto buffer = static_cast<std::size_t>(in.number(0, 700));
  const int x = in.number(-400, 400);
  const int y = in.number(-300, 300);
  const std::uint8_t background = in.byte();
  fuzz::write_scratch_file("SPRITE", in.rest());

  fuzz::Machine m;
  SpriteImage image;
  try {
    image = m.con.read_sprite("SPRITE", count, buffer);
  } catch (const ConsoleError&) {
    return 0;
  }
  if (image.words.size() != buffer) {
    std::fprintf(stderr, "a sprite read into a buffer of %zu words has %zu\n", buffer, image.words.size());
    std::abort();
  }
  m.con.screen_mode(ScreenMode::Graphics);
  m.con.filled_box(0, 0, 319, 199, background & 3);
  m.con.line(0, 0, 319, 199, (background >> 2) & 3);
  const auto before = m.con.adapter().graphics;
  try {
    m.con.place(x, y, image, Placement::Xor);
  } catch (const ConsoleError&) {
    return 0;  // a buffer too short for its own header
  }
  m.con.place(x, y, image, Placement::Xor);
  if (m.con.adapter().graphics != before) {
    std::fprintf(stderr, "placing a sprite twice with XOR at (%d, %d) did not restore the screen\n", x, y);
    std::abort();
  }
  m.con.place(x, y, image, Placement::Overwrite);
  return 0;
}
