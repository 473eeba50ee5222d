// The leaderboard file from arbitrary bytes, through the program's own start-up path: load it,
// place a result (the input's first four bytes as a float), show the table, save it and load
// the saved file again. A board that loaded as writable must come back from its own file with
// the same points and names; one that did not must be left untouched on disk.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "console/item_file.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tools/fuzz/fuzz_support.h"

using namespace morbi;

namespace {

// Names the file form cannot carry (a double quote, a line end) are the only ones allowed to
// change on the way through the file.
bool carried_by_file(const std::string& name) { return name.find_first_of("\"\r\n") == std::string::npos; }

bool same_points(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || a == b; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet_reports();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  float winnings = 0;
  if (size < sizeof winnings) return 0;
  std::memcpy(&winnings, data, sizeof winnings);
  const std::string bytes(reinterpret_cast<const char*>(data) + sizeof winnings, size - sizeof winnings);
  fuzz::clear_scratch();
  fuzz::write_scratch_file("graduor", bytes);

  fuzz::Machine first({"\r"});
  try {
    load_leaderboard(first.p.con, first.p.leaderboard);
  } catch (const ConsoleError&) {
    return 0;
  }
  if (!first.p.leaderboard.file_writable) {
    // A board that must not be overwritten: saving leaves the file as it was.
    save_leaderboard(first.p.con, first.p.leaderboard);
    if (platform::read_file(fuzz::scratch_dir() / "graduor", nullptr) != bytes) {
      std::fprintf(stderr, "a leaderboard file that could not be read was overwritten\n");
      std::abort();
    }
    return 0;
  }

  // A result as the game can reach it: at most 40000 lire won or lost, fractions included.
  std::optional<int> place;
  if (std::isfinite(winnings) && std::fabs(winnings) <= 40000) {
    first.p.game.player_name = "Fuzz";
    place = place_score(first.p.leaderboard, first.p.game.player_name, winnings);
  }

  // The table shows whatever the file held, long names included.
  try {
    show_leaderboard(first.p.con, first.p.leaderboard, place.value_or(1 + static_cast<int>(size % 20)));
  } catch (const ScriptExhausted&) {
  } catch (const ConsoleError&) {}

  save_leaderboard(first.p.con, first.p.leaderboard);
  fuzz::Machine second;
  load_leaderboard(second.p.con, second.p.leaderboard);
  if (!second.p.leaderboard.file_writable) {
    std::fprintf(stderr, "the saved leaderboard cannot be read back\n");
    std::abort();
  }
  for (std::size_t k = 0; k < first.p.leaderboard.records.entries.size(); ++k) {
    const LeaderboardEntry& a = first.p.leaderboard.records.entries[k];
    const LeaderboardEntry& b = second.p.leaderboard.records.entries[k];
    if (!same_points(a.points, b.points) || (carried_by_file(a.name) && a.name != b.name)) {
      std::fprintf(stderr, "entry %zu changed on the way through the file: \"%s\" %.9g -> \"%s\" %.9g\n", k + 1,
                   a.name.c_str(), static_cast<double>(a.points), b.name.c_str(), static_cast<double>(b.points));
      std::abort();
    }
  }
  return 0;
}
