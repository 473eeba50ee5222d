// The leaderboard file survives the game being killed at any moment: SIGKILL during whole replays
// of a game that places a player. Afterwards the file is always a whole board that loads (rewrites
// in place are killed in rewrite_kill_test, the merged saves of several games in
// merged_save_kill_test).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "app/program_state.h"
#include "console/item_file.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tests/kill/kill_folders.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kill_folders::file_bytes;
using kill_folders::fresh_dir;

constexpr int kReplayKills = 100;
const std::string kClock = "10:20:30";

std::string reset_board_bytes() {
  std::string bytes;
  for (int i = 0; i < 20; ++i) append_record(bytes, "       ", "0");
  return bytes;
}

// The file loads through the program's own path as a writable board.
bool loads(const fs::path& dir) {
  ScriptOptions options;
  options.places = platform::FilePlaces{{dir}, dir};
  ScriptHost host(options);
  Console con(host);
  Program p(con);
  load_leaderboard(p.con, p.leaderboard);
  return p.leaderboard.file_writable;
}

// A host that plays a game by looking at the screen: it answers the questions from a plan,
// stakes 10000 on the first scored test and a thousandth on the others, names the player
// "Kill", says no at the closing menu and presses Enter at every other pause. It records the
// keys it typed, so a key script can play the same game.
class Player : public ScriptHost {
 public:
  Player(Program*& program, int plan, const fs::path& dir) : ScriptHost(options(dir)), program_(program), plan_(plan) {}

  void wait(const Adapter& screen, KeyBuffer& keys, double deadline_s, WaitReason reason) override {
    if (reason == WaitReason::Time) return ScriptHost::wait(screen, keys, deadline_s, reason);
    if (!keys.empty()) return;
    if (typed.size() > 2000) throw ScriptExhausted{};
    if (pending_.empty()) decide(screen);
    typed.push_back(pending_.front());
    keys.push(pending_.front());
    pending_.pop_front();
  }

  std::vector<std::string> typed;

 private:
  static ScriptOptions options(const fs::path& dir) {
    ScriptOptions o;
    o.clock = kClock;
    o.places = platform::FilePlaces{{dir, asset_dir()}, dir};
    return o;
  }

  static std::string row_bytes(const Adapter& s, int row) {
    std::string out;
    const int columns = s.mode == ScreenMode::Graphics ? 40 : s.columns;
    for (int col = 1; col <= columns; ++col) {
      const std::uint8_t c = s.mode == ScreenMode::Graphics
                                 ? s.graphics_text[static_cast<std::size_t>((row - 1) * 40 + col - 1)]
                                 : s.text_char(row, col);
      out += c == 0 ? ' ' : static_cast<char>(c);
    }
    return out;
  }

  void line(std::string_view text) {
    for (char c : text) pending_.emplace_back(1, c);
    pending_.push_back("\r");
  }

  void decide(const Adapter& s) {
    const std::string row = row_bytes(s, s.cursor_row);
    const std::string before = row.substr(0, static_cast<std::size_t>(std::max(0, s.cursor_col - 1)));
    auto ends = [&](std::string_view tail) { return before.ends_with(tail); };
    const Program& p = *program_;
    const bool first_scored = p.game.stakes == Stakes::Taken && p.game.test_number == 1;
    if (ends("(S o D) ")) {
      const bool second = s.cursor_row > 14;
      const int bit = second ? (plan_ & 1) : (plan_ >> 1);
      line(first_scored && bit ? "D" : "S");
    } else if (ends("verso sinistra (-) ? ")) {
      line("+");
    } else if (ends("Quanto scommetti ? ")) {
      line(first_scored ? "10000" : ".001");
    } else if (ends("(S/N)")) {
      line("N");
    } else if (!named_ && row_bytes(s, 23).starts_with("Inserisci il tuo nome")) {
      named_ = true;
      line("Kill");
    } else {
      pending_.push_back("\r");
    }
  }

  Program*& program_;
  int plan_;
  bool named_ = false;
  std::deque<std::string> pending_;
};

struct PlacingGame {
  std::vector<std::string> keys;
  std::string board_after;
};

// Tries the four answer pairs for the first scored test until the game wins and places "Kill".
PlacingGame find_placing_game() {
  for (int plan = 0; plan < 4; ++plan) {
    const fs::path dir = fresh_dir("find");
    std::ofstream(dir / "graduor", std::ios::binary) << reset_board_bytes();
    Program* program = nullptr;
    Player host(program, plan, dir);
    Console con(host);
    Program p(con);
    program = &p;
    try {
      program_entry(p);
    } catch (const ProgramEnd&) {
    } catch (const ScriptExhausted&) {}
    const std::string after = file_bytes(dir / "graduor");
    fs::remove_all(dir);
    if (after.starts_with("\"Kill\"")) return {host.typed, after};
  }
  return {};
}

std::string key_script(const std::vector<std::string>& keys) {
  std::string script;
  for (const std::string& k : keys) script += (k == "\r" ? std::string("<Enter>") : k) + " ";
  return script;
}

// The replay writes no pictures: only the leaderboard file matters here.
pid_t start_replay(const fs::path& keys, const fs::path& dir) {
  const pid_t child = ::fork();
  if (child == 0) {
    const std::string replay = std::string(MORBI_BIN_DIR) + "/morbilantesca-replay";
    std::freopen("/dev/null", "w", stderr);
    ::execl(replay.c_str(), replay.c_str(), "--keys", keys.c_str(), "--clock", kClock.c_str(), "--dir", dir.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// Two whole games in two processes on one folder, as two windows of one lab account: both read
// the board at start-up, both place, and both results stay.
TEST(Kill, TwoWholeGamesOnOneBoardBothKeepTheirResults) {
  const PlacingGame game = find_placing_game();
  ASSERT_FALSE(game.keys.empty()) << "no answers to the first test won the game, so nothing is ever saved";
  const fs::path work = fresh_dir("two-games");
  std::ofstream(work / "keys.txt") << key_script(game.keys);
  const fs::path dir = work / "game";
  fs::create_directories(dir);
  std::ofstream(dir / "graduor", std::ios::binary) << reset_board_bytes();
  const pid_t first = start_replay(work / "keys.txt", dir);
  const pid_t second = start_replay(work / "keys.txt", dir);
  for (const pid_t child : {first, second}) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game did not end normally";
  }
  const std::string one_result = game.board_after.substr(0, game.board_after.find('\n') + 1);
  EXPECT_EQ(file_bytes(dir / "graduor"), one_result + one_result + reset_board_bytes().substr(0, 18 * 13))
      << "one game's save wiped the other's result";
  fs::remove_all(work);
}

TEST(Kill, ReplaysKilledAtRandomMomentsLeaveTheOldOrTheNewBoard) {
  const PlacingGame game = find_placing_game();
  ASSERT_FALSE(game.keys.empty()) << "no answers to the first test won the game, so nothing is ever saved";

  const fs::path work = fresh_dir("replay");
  const fs::path keys = work / "keys.txt";
  std::ofstream(keys) << key_script(game.keys);
  const std::string before = reset_board_bytes();

  // One whole replay: it must end normally with the board after the game. Watching the file's
  // inode (a save renames a new file over it) tells when in the run the save happens, so most
  // kills can be aimed around that moment.
  const fs::path dir = work / "game";
  fs::create_directories(dir);
  std::ofstream(dir / "graduor", std::ios::binary) << before;
  auto inode = [&] {
    struct stat st {};
    return ::stat((dir / "graduor").c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const ino_t first_inode = inode();
  const auto start = Clock::now();
  const pid_t whole = start_replay(keys, dir);
  int status = 0;
  long long save_us = -1;
  while (::waitpid(whole, &status, WNOHANG) == 0) {
    if (save_us < 0 && inode() != first_inode)
      save_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const auto run_us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replay of the placing game did not end normally";
  ASSERT_EQ(file_bytes(dir / "graduor"), game.board_after) << "the replay did not place the player as the game did";
  if (save_us < 0) save_us = run_us * 9 / 10;

  std::mt19937 rng(11);
  int old_board = 0, new_board = 0, inside_save = 0;
  for (int round = 0; round < kReplayKills; ++round) {
    std::ofstream(dir / "graduor", std::ios::binary | std::ios::trunc) << before;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "graduor") fs::remove_all(entry.path());
    const ino_t old_inode = inode();
    const pid_t child = start_replay(keys, dir);
    const auto started = Clock::now();
    bool reaped = false;  // the game ended by itself before the kill
    if (round % 3 == 0) {
      // Anywhere in the run.
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % (static_cast<std::uint64_t>(run_us) + 1)));
    } else {
      // Into the save: wait until the game starts writing its new file beside the old one (or
      // the file changes, or the game ends), then up to 3 ms more.
      while (!(reaped = ::waitpid(child, &status, WNOHANG) == child) && inode() == old_inode) {
        bool writing = false;
        for (const auto& entry : fs::directory_iterator(dir)) writing |= entry.path().filename() != "graduor";
        if (writing) break;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      if (!reaped) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
    if (!reaped) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    const std::string now = file_bytes(dir / "graduor");
    ASSERT_TRUE(now == before || now == game.board_after)
        << "after a kill " << delay << " us into replay " << round << " the leaderboard file is neither board:\n"
        << now;
    ASSERT_TRUE(loads(dir)) << "after a kill in replay " << round << " the leaderboard cannot be loaded";
    (now == before ? old_board : new_board) += 1;
    // A temporary file still there and the old board: the kill came in the middle of the save.
    bool temporary_left = false;
    for (const auto& entry : fs::directory_iterator(dir))
      temporary_left |= entry.path().filename().string().starts_with("graduor.tmp");
    inside_save += (temporary_left && now == before) ? 1 : 0;
  }
  fs::remove_all(work);
  std::printf(
      "kill: %d replays killed (run %.0f ms, save at %.0f ms): %d left the old board (%d in the middle of "
      "the save), %d the new one\n",
      kReplayKills, static_cast<double>(run_us) / 1000, static_cast<double>(save_us) / 1000, old_board, inside_save,
      new_board);
}

}  // namespace
}  // namespace morbi::test
