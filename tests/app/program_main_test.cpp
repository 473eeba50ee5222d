// The last word of every program's main(): the status it ends with, and what it says once about
// what ended it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "hosts/desktop/desktop_main.h"

namespace morbi {
namespace {

TEST(ProgramMain, EachEndGivesItsStatusAndSaysWhyOnce) {
  const struct {
    const char* what;
    std::function<int()> run;
    int status;
    std::optional<std::string> why;  // as heard: "" for an end without a fault; none for a run that returns
  } cases[] = {
      {"a run that returns", [] { return 3; }, 3, std::nullopt},
      {"the program's end", []() -> int { throw ProgramEnd{4}; }, 4, ""},
      {"a fault", []() -> int { throw std::runtime_error("no window"); }, 1, "no window"},
      {"a fault that says nothing", []() -> int { throw std::runtime_error(""); }, 1, "unexpected failure"},
      {"something else thrown", []() -> int { throw 7; }, 1, "unexpected failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, std::string>> heard;
    const int status =
        program_main(1, c.run, [&](int s, std::string_view why) { heard.emplace_back(s, std::string(why)); });
    EXPECT_EQ(status, c.status);
    std::vector<std::pair<int, std::string>> expected;
    if (c.why) expected.emplace_back(c.status, *c.why);
    EXPECT_EQ(heard, expected);
  }
}

}  // namespace
}  // namespace morbi
