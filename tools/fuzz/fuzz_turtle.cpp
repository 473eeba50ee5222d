// Turtle strings from arbitrary bytes (one string a line) from an arbitrary starting point, on
// the graphics screen or the text screen.
#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const std::uint8_t how = in.byte();
  const int x = in.number(-1000, 1000);
  const int y = in.number(-1000, 1000);
  const std::string_view all = in.rest();

  fuzz::Machine m;
  m.con.screen_mode((how & 1) ? ScreenMode::Text : ScreenMode::Graphics);
  m.con.line(x, y, x, y, (how >> 1) & 3);
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = all.find('\n', start);
    try {
      m.con.turtle(all.substr(start, end - start));
    } catch (const ConsoleError&) {}
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return 0;
}
