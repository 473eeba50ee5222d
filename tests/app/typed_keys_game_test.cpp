// What keys typed at each wait of the golden games are for, as the program tells the host: the
// host drops keys typed ahead under the teacher's Drop, so only the waits of the moments that
// pass on the clock may say so, whatever any caption says. Each wait is told apart by what its
// screen shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/program.h"
#include "tests/app/golden_transcript.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

bool shows(const Adapter& screen, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (row_of(screen, r).find(text) != std::string::npos) return true;
  return false;
}

std::string case_clock(const std::string& dir) {
  std::istringstream lines(read_golden_file(dir + "/case.txt"));
  for (std::string key, value; lines >> key;) {
    std::getline(lines >> std::ws, value);
    if (key == "clock") return value;
  }
  return {};
}

TEST(TypedKeys, OnlyTheMomentsThatPassOnTheClockTypeKeysAhead) {
  for (const char* name : {"win", "lesson"}) {
    SCOPED_TRACE(name);
    const std::string dir = golden_case_dir(name);
    Rig rig({.keys = read_golden_file(dir + "/keys"), .clock = case_clock(dir)});
    std::filesystem::copy_file(dir + "/board-before", rig.dir() / "graduor");
    int title_box = 0, podium = 0, ahead = 0, pauses = 0;
    bool after_winnings = false;  // the podium's banners wave between the winnings and the table
    rig.host.on_input_wait = [&](const Adapter& screen, int) {
      ++pauses;
      EXPECT_EQ(rig.host.typed_keys(), TypedKeys::ForNow) << "a pause's key is the pause's\n" << row_of(screen, 1);
      after_winnings = shows(screen, "Hai guadagnato");
    };
    rig.host.on_time_wait = [&](const Adapter& screen, double at) {
      // The title box's key skips the march; the podium's wait for the table's pause. Every other
      // wait for time is a moment passing: the march, the free swing, the runs, the teacher's talk,
      // the comparison.
      const bool title = row_of(screen, 9).find("MORBILANTESCA") != std::string::npos;
      title_box += title;
      podium += after_winnings;
      const TypedKeys expected = title || after_winnings ? TypedKeys::ForNow : TypedKeys::Ahead;
      ahead += expected == TypedKeys::Ahead;
      EXPECT_EQ(rig.host.typed_keys(), expected) << "at " << at << " s\n" << row_of(screen, 1);
    };
    EXPECT_THROW(program_entry(rig.p), ProgramEnd);
    EXPECT_EQ(rig.host.keys_left(), 0u);
    EXPECT_GT(pauses, 50);
    EXPECT_GT(title_box, 0);
    EXPECT_GT(podium, 0);
    EXPECT_GT(ahead, 500) << "the march and the runs went by";
  }
}

}  // namespace
}  // namespace morbi::test
