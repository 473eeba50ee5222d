// Music strings from arbitrary bytes (one string a line) on the script host. Whatever they hold,
// the tones sounded must be real ones on one sound clock: finite, positive, never overlapping.
#include <cmath>
#include <cstdlib>
#include <string>

#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  fuzz::Machine m;
  std::size_t start = 0;
  while (start <= all.size()) {
    const std::size_t end = all.find('\n', start);
    try {
      m.con.music(all.substr(start, end - start));
    } catch (const ConsoleError&) {}
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  double previous_end = 0;
  for (const ToneEvent& t : m.host.tones()) {
    if (!std::isfinite(t.start_s) || !std::isfinite(t.frequency_hz) || !std::isfinite(t.duration_ticks) ||
        t.frequency_hz <= 0 || t.duration_ticks < 0) {
      std::fprintf(stderr, "a tone of %g Hz for %g ticks at %g s\n", t.frequency_hz, t.duration_ticks, t.start_s);
      std::abort();
    }
    if (t.start_s < previous_end - 1e-9) {
      std::fprintf(stderr, "a tone at %.9f s starts before the previous one ends at %.9f s\n", t.start_s, previous_end);
      std::abort();
    }
    previous_end = t.start_s + t.duration_ticks / 18.2;
  }
  if (!std::isfinite(m.host.now_s())) std::abort();
  return 0;
}
