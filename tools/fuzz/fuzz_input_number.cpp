// The numeric line input with arbitrary keys from an arbitrary cursor position and prompt, as the
// stake is asked. Byte 0 followed by a byte is an extended key; any other byte is a key of its
// own. Every number accepted must be finite, and the cursor must stay on the screen.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes in(data, size);
  const std::uint8_t how = in.byte();
  const int row = 1 + in.byte() % 25;
  const int col = 1 + in.byte() % 80;
  std::string prompt;
  for (int n = in.byte() % 100; n > 0; --n) prompt += static_cast<char>(in.byte());
  std::vector<std::string> keys;
  while (!in.empty()) {
    const char c = static_cast<char>(in.byte());
    if (c == '\0') keys.push_back(std::string(1, '\0') + static_cast<char>(in.byte()));
    else keys.emplace_back(1, c);
  }

  fuzz::Machine m(std::move(keys));
  if (how & 1) {
    m.con.screen_mode(ScreenMode::Graphics);
  } else {
    m.con.screen_mode(ScreenMode::Text);
    m.con.set_width((how & 2) ? 80 : 40);
  }
  const int columns = (how & 1) ? 40 : ((how & 2) ? 80 : 40);
  m.con.locate(row, std::min(col, columns));
  try {
    while (true) {
      const float value = (how & 4) ? static_cast<float>(m.con.input_line(prompt).size()) : m.con.input_number(prompt);
      const Adapter& a = m.con.adapter();
      if (!std::isfinite(value) || a.cursor_row < 1 || a.cursor_row > kTextRows || a.cursor_col < 1 ||
          a.cursor_col > columns + 1) {
        std::fprintf(stderr, "input gave %g with the cursor at row %d, column %d\n", static_cast<double>(value),
                     a.cursor_row, a.cursor_col);
        std::abort();
      }
    }
  } catch (const ScriptExhausted&) {}
  return 0;
}
