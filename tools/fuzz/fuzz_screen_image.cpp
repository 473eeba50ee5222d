// A screen image file from arbitrary bytes, read as the title page and the podium picture are,
// then loaded into the text or graphics screen at its own or a given offset and rendered.
#include "hosts/kit/render.h"
#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const std::uint8_t how = in.byte();
  const int offset = in.number(0, 65535);
  fuzz::write_scratch_file("SCREEN", in.rest());

  fuzz::Machine m;
  ScreenImage image;
  try {
    image = m.con.read_screen_image("SCREEN");
  } catch (const ConsoleError&) {
    return 0;
  }
  switch (how % 3) {
    case 0:
      m.con.screen_mode(ScreenMode::Text);
      m.con.set_width(80);
      break;
    case 1:
      m.con.screen_mode(ScreenMode::Text);
      m.con.set_width(40);
      break;
    default: m.con.screen_mode(ScreenMode::Graphics); break;
  }
  try {
    if (how & 4) m.con.load_screen(image, static_cast<std::uint16_t>(offset));
    else m.con.load_screen(image);
  } catch (const ConsoleError&) {
    return 0;
  }
  RgbImage picture;
  render(m.con.adapter(), (how & 8) != 0, picture);
  return 0;
}
