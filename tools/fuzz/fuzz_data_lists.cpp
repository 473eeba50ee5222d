// The data-list reader on arbitrary list text, driven by arbitrary reads and rewinds. The input
// is the text of up to three lists (named a, b, c, separated by byte 1), a byte 0, then one
// operation a byte. Rewinding a list and reading it again must give the same items.
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

namespace {

struct Read {
  bool ok = false;
  std::string text;
};

// Reads one item as a string, or notes that there was none.
Read read_string(DataLists& lists) {
  try {
    return {true, lists.read_string()};
  } catch (const ConsoleError&) {
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  const std::size_t split = all.find('\0');
  const std::string_view text = all.substr(0, split);
  const std::string_view ops = split == std::string_view::npos ? std::string_view() : all.substr(split + 1);

  std::vector<EmbeddedList> lists;
  const char* const names[] = {"a", "b", "c"};
  std::size_t start = 0;
  while (lists.size() < 3) {
    const std::size_t end = text.find('\1', start);
    lists.push_back({names[lists.size()], std::string(text.substr(start, end - start))});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  DataLists reader(lists);
  const char* const rewind_names[] = {"a", "b", "c", "march_notes"};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const auto op = static_cast<std::uint8_t>(ops[i]);
    try {
      switch (op % 4) {
        case 0: reader.read_number(); break;
        case 1: reader.read_string(); break;
        case 2: reader.rewind(rewind_names[(op >> 2) % 4]); break;
        default: {
          const char* name = names[(op >> 2) % 3];
          const std::size_t n = (op >> 4) + 1u;
          reader.rewind(name);
          std::vector<Read> once;
          for (std::size_t k = 0; k < n; ++k) once.push_back(read_string(reader));
          reader.rewind(name);
          for (std::size_t k = 0; k < n; ++k) {
            const Read again = read_string(reader);
            if (again.ok != once[k].ok || again.text != once[k].text) {
              std::fprintf(stderr, "list %s read differently after a second rewind at item %zu\n", name, k + 1);
              std::abort();
            }
          }
        }
      }
    } catch (const ConsoleError&) {}
  }
  return 0;
}
