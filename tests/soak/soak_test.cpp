// Whole programs on the script host with seeded random keys, one after another in the same
// folder so the leaderboard fills up: every program must end, or run out of keys, within a
// bounded virtual time, and the leaderboard file must always hold the 20 best results so far.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/program.h"
#include "app/program_state.h"
#include "console/item_file.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPrograms = 200;  // MORBI_SOAK_PROGRAMS and MORBI_SOAK_SEED run a longer soak by hand
constexpr std::size_t kKeysPerProgram = 5000;
constexpr double kMaxVirtualSeconds = 4 * 3600;
constexpr int kProgramsPerFolder = 25;  // then a fresh folder with the shipped leaderboard

const std::string kEnter = "\r";

// Key generator: mostly the replies a game asks for, so games progress, with hostile keys and
// lines mixed in.
class KeyMaker {
 public:
  explicit KeyMaker(std::uint32_t seed) : rng_(seed) {}

  std::vector<std::string> make(std::size_t count) {
    std::vector<std::string> keys;
    while (keys.size() < count) add_chunk(keys);
    keys.resize(count);
    return keys;
  }

 private:
  std::size_t below(std::size_t n) { return rng_() % n; }
  template <std::size_t N>
  const char* pick(const char* const (&choices)[N]) {
    return choices[below(N)];
  }

  static void line(std::vector<std::string>& keys, std::string_view text) {
    for (char c : text) keys.emplace_back(1, c);
    keys.push_back(kEnter);
  }

  std::string name_letter() {
    static constexpr unsigned char kAccented[] = {130, 133, 138, 141, 160, 161, 162, 163};
    const std::size_t r = below(60);
    if (r < 26) return std::string(1, static_cast<char>('A' + r));
    if (r < 52) return std::string(1, static_cast<char>('a' + (r - 26)));
    return std::string(1, static_cast<char>(kAccented[r - 52]));
  }

  std::string stray_key() {
    static constexpr unsigned char kOthers[] = {149, 151, 8, 9, 27, 32, '\'', '"', ',', '0', '7'};
    static constexpr char kScans[] = {';', '<', 'D', 'H', 'P', 'K', 'M', 'G', 'O', 'S', 'R'};
    const std::size_t r = below(4);
    if (r == 0) return name_letter();
    if (r == 1) return std::string(1, '\0') + kScans[below(sizeof kScans)];
    if (r == 2) return std::string(1, static_cast<char>('0' + below(10)));
    return std::string(1, static_cast<char>(kOthers[below(sizeof kOthers)]));
  }

  void add_chunk(std::vector<std::string>& keys) {
    static const char* const kReplies[] = {"S", "s", "D", "d", "+", "-", "+", "-"};
    static const char* const kStakes[] = {"5000", "10000", "1e40",    "-0",    "nan", "S",  "s",     "D",   "+",
                                          "-",    ".5",    "2500.25", "10001", "0",   "-3", "1e-40", "abc", "7e3"};
    const std::size_t r = below(100);
    if (r < 45) {
      // The two questions of a test, answered in a row.
      line(keys, pick(kReplies));
      line(keys, pick(kReplies));
    } else if (r < 57) {
      line(keys, pick(kStakes));
    } else if (r < 72) {
      keys.push_back(kEnter);
    } else if (r < 82) {
      keys.push_back(stray_key());
    } else if (r < 88) {
      for (std::size_t n = 1 + below(12); n > 0; --n) keys.push_back(below(8) ? name_letter() : "\b");
      keys.push_back(kEnter);
    } else if (r < 89) {
      std::string text;
      for (int n = 0; n < 300; ++n) text += static_cast<char>(32 + below(95));
      line(keys, text);
    } else if (r < 95) {
      line(keys, "N");
    } else {
      keys.push_back(stray_key());
      keys.push_back(stray_key());
    }
  }

  std::mt19937 rng_;
};

struct Record {
  std::string name;
  float points = 0;
};

// The leaderboard file as records, or a message saying what is wrong with it.
std::vector<Record> parse_board(const std::string& bytes, std::string& problem) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      problem = "a record without CR LF at byte " + std::to_string(at);
      return {};
    }
    const std::string rec = bytes.substr(at, end - at);
    const std::size_t close = rec.find('"', 1);
    if (rec.empty() || rec[0] != '"' || close == std::string::npos || close + 1 >= rec.size() ||
        rec[close + 1] != ',') {
      problem = "record " + std::to_string(records.size() + 1) + " is not \"name\",points: " + rec;
      return {};
    }
    const std::optional<float> points = parse_number(rec.substr(close + 2));
    if (!points || rec.find(' ', close) != std::string::npos) {
      problem = "record " + std::to_string(records.size() + 1) + " has no number for its points: " + rec;
      return {};
    }
    records.push_back({rec.substr(1, close - 1), *points});
    at = end + 2;
  }
  return records;
}

bool name_letter_ok(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 130 || c == 133 || c == 138 || c == 141 ||
         (c >= 160 && c <= 163);
}

// The board the program must have written after placing `results` (name, winnings) in order
// into `start`: equal points keep their place above the newcomer.
void place(std::vector<Record>& board, const Record& result) {
  auto it = std::find_if(board.begin(), board.end(), [&](const Record& r) { return r.points < result.points; });
  if (it == board.end()) return;
  board.insert(it, result);
  board.pop_back();
}

std::string reset_board_bytes() {
  std::string bytes;
  for (int i = 0; i < 20; ++i) append_record(bytes, "       ", "0");
  return bytes;
}

struct Figures {
  int programs = 0;
  int ended = 0;
  int ran_out = 0;
  int games_won = 0;
  int lessons = 0;
  std::size_t keys = 0;
  double virtual_s = 0;
};

int from_environment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text ? std::atoi(text) : fallback;
}

TEST(Soak, RandomKeysNeverCrashOrHangAndKeepTheLeaderboardWhole) {
  const int programs = from_environment("MORBI_SOAK_PROGRAMS", kPrograms);
  const int first_seed = from_environment("MORBI_SOAK_SEED", 1000);
  Figures figures;
  fs::path dir;
  for (int program = 0; program < programs; ++program) {
    const int seed = first_seed + program;
    SCOPED_TRACE("program " + std::to_string(program) + " (seed " + std::to_string(seed) + ")");
    if (program % kProgramsPerFolder == 0) {
      if (!dir.empty()) fs::remove_all(dir);
      dir = fs::temp_directory_path() / ("morbi-soak-" + std::to_string(::getpid()) + "-" + std::to_string(program));
      fs::remove_all(dir);
      fs::create_directories(dir);
      std::error_code ec;
      if (!fs::copy_file(asset_dir() / "graduor", dir / "graduor", ec)) {
        std::ofstream(dir / "graduor", std::ios::binary) << reset_board_bytes();
      }
    }

    // The board this program starts from: the file as the last program left it.
    std::string problem;
    const std::string start_bytes = platform::read_file(dir / "graduor", nullptr).value_or("");
    std::vector<Record> board = parse_board(start_bytes, problem);
    ASSERT_EQ(board.size(), 20u) << "the leaderboard file before the program is broken: " << problem;

    ScriptOptions options;
    KeyMaker maker(static_cast<std::uint32_t>(seed));
    options.keys = maker.make(kKeysPerProgram);
    options.clock = std::to_string(10 + program % 14) + ":" + std::to_string(10 + program % 50) + ":" +
                    std::to_string(10 + (program * 7) % 50);
    options.places = platform::FilePlaces{{dir, asset_dir()}, dir};
    ScriptHost host(options);
    Console con(host);
    Program p(con);

    // Every winnings screen is a result the leaderboard must take if it is good enough.
    std::uint64_t last_generation = ~0ull;
    std::vector<Record> board_before_last = board;
    bool lesson_seen = false;
    host.on_input_wait = [&](const Adapter& screen, int) {
      const std::string dump = text_dump(screen);
      if (dump.find("Hai guadagnato") != std::string::npos && screen.generation != last_generation) {
        last_generation = screen.generation;
        board_before_last = board;
        place(board, {p.game.player_name, p.game.winnings});
        ++figures.games_won;
      }
      // After the lesson the reset question stands alone on the menu screen.
      if (dump.find("Riinizializzo") != std::string::npos && dump.find("Giochi ancora") == std::string::npos)
        lesson_seen = true;
    };

    bool ended = false;
    try {
      program_entry(p);
      ADD_FAILURE() << "the program returned without ending";
    } catch (const ProgramEnd&) {
      ended = true;
    } catch (const ScriptExhausted&) {
    } catch (const std::exception& e) {
      FAIL() << "the program failed: " << e.what();
    }
    ++figures.programs;
    figures.ended += ended;
    figures.ran_out += !ended;
    figures.lessons += lesson_seen;
    figures.keys += kKeysPerProgram - host.keys_left();
    figures.virtual_s += host.now_s();
    EXPECT_LT(host.now_s(), kMaxVirtualSeconds) << "the program ran for more than four hours of play";

    // The file: 20 well-formed records, best first, equal to the board in play or, after a
    // reset at the closing menu, to 20 empty records.
    const std::string bytes = platform::read_file(dir / "graduor", nullptr).value_or("");
    const std::vector<Record> file = parse_board(bytes, problem);
    ASSERT_EQ(file.size(), 20u) << "the leaderboard file after the program is broken: " << problem;
    for (std::size_t k = 0; k < file.size(); ++k) {
      const std::string& name = file[k].name;
      const bool blank = name == "       ";
      const bool typed = !name.empty() && name.size() <= 10 && std::all_of(name.begin(), name.end(), [](char c) {
        return name_letter_ok(static_cast<unsigned char>(c));
      });
      EXPECT_TRUE(blank || typed) << "place " << k + 1 << " holds the name \"" << name << "\"";
      if (k > 0) {
        EXPECT_GE(file[k - 1].points, file[k].points) << "place " << k + 1 << " is above its better";
      }
    }
    // Keys that run out between a result and its save leave the board as it was before it.
    auto same = [&](const std::vector<Record>& expected) {
      for (std::size_t k = 0; k < 20; ++k)
        if (file[k].name != expected[k].name || file[k].points != expected[k].points) return false;
      return true;
    };
    if (bytes != reset_board_bytes() && !(!ended && same(board_before_last))) {
      for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(file[k].name, board[k].name) << "place " << k + 1 << " names the wrong player";
        EXPECT_EQ(file[k].points, board[k].points) << "place " << k + 1 << " has the wrong points";
      }
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  fs::remove_all(dir);

  std::printf(
      "soak: %d programs (%d ended, %d ran out of keys), %d results of 0 or more, %d lessons, "
      "%zu keys delivered, %.1f virtual hours\n",
      figures.programs, figures.ended, figures.ran_out, figures.games_won, figures.lessons, figures.keys,
      figures.virtual_s / 3600);
}

}  // namespace
}  // namespace morbi::test
