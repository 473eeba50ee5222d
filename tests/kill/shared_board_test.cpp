// Games in separate processes sharing one leaderboard file: two and eight saving at once, over
// and over, keep every result that ranks; a lock held for ever leaves each result unsaved on its
// player's screen, then saved or kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/script/script_host.h"
#include "ranking/leaderboard.h"
#include "tests/kill/shared_board_games.h"
#include "tests/platform/file_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

// The file that holds the twenty best of these results with distinct points, written by hand.
std::string best_twenty(std::vector<Result> results) {
  std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.points > b.points; });
  std::string bytes;
  for (std::size_t i = 0; i < 20; ++i)
    bytes +=
        i < results.size() ? "\"" + results[i].name + "\"," + std::to_string(results[i].points) + "\r\n" : kEmptyRecord;
  return bytes;
}

TEST(SharedBoard, TwoAndEightGamesSavingAtOnceKeepEveryResultThatRanks) {
  const struct {
    int games;
    int results_each;
    int rounds;
  } cases[] = {{2, 20, 12}, {8, 8, 6}};
  int saves = 0;
  for (const auto& c : cases) {
    for (int round = 0; round < c.rounds; ++round) {
      SCOPED_TRACE(std::to_string(c.games) + " games, round " + std::to_string(round));
      const fs::path dir = fresh_folder("shared");
      const fs::path logs = fresh_folder("shared-logs");
      // Every other round starts without a file, so the games also race to create it.
      if (round % 2 == 0)
        write_bytes(dir / "graduor", [] {
          std::string b;
          for (int i = 0; i < 20; ++i) b += kEmptyRecord;
          return b;
        }());
      int start[2];
      ASSERT_EQ(::pipe(start), 0);
      std::vector<Result> all;
      std::vector<pid_t> children;
      for (int g = 0; g < c.games; ++g) {
        std::vector<Result> mine;
        for (int k = 0; k < c.results_each; ++k) {
          // Distinct points, interleaved between the games, so every game has results that rank.
          const int points = 100 + k * c.games + g;
          mine.push_back({"G" + std::to_string(g) + "n" + std::to_string(k), points});
        }
        all.insert(all.end(), mine.begin(), mine.end());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          ::close(start[1]);
          run_game_process(dir, mine, start[0], -1, logs / std::to_string(g));
        }
        children.push_back(child);
      }
      ::close(start[0]);
      ::close(start[1]);  // go
      for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "a game's save failed or said something: "
            << file_bytes(logs / std::to_string(&child - children.data()));
      }
      saves += c.games * c.results_each;
      EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty(all)) << "a result that ranks is missing";
      EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"}) << "a save left a file beside the board";
      fs::remove_all(dir);
      fs::remove_all(logs);
      if (::testing::Test::HasFailure()) return;
    }
  }
  std::printf("shared board: %d results saved by 2 and 8 games at once, every one that ranks kept\n", saves);
}

// A reader of the board that takes a shared lock on it and never lets go, as any account that
// may read the board can; it is another account where this test is root.
pid_t hold_shared_lock(const fs::path& board) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (running_as_root() && (::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0)) ::_exit(120);
    const int fd = ::open(board.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    (void)::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 0;
  const bool ok = ::read(ready[0], &held, 1) == 1 && held == 'y';
  ::close(ready[0]);
  ::close(ready[1]);
  return ok ? child : -1;
}

TEST(SharedBoard, ALockHeldForEverLeavesEachResultUnsavedOnItsPlayersScreenThenSavedOrKept) {
  constexpr int kGames = 6;
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "the holder goes before the closing menus" : "the holder stays to the end");
    const fs::path dir = fresh_folder("held");
    const fs::path logs = fresh_folder("held-logs");
    write_bytes(dir / "graduor", best_twenty({}));
    ASSERT_EQ(::chmod((dir / "graduor").c_str(), 0644), 0);
    const pid_t holder = hold_shared_lock(dir / "graduor");
    ASSERT_GT(holder, 0);
    int start[2], saved[2], menu[2];
    ASSERT_EQ(::pipe(start), 0);
    ASSERT_EQ(::pipe(saved), 0);
    ASSERT_EQ(::pipe(menu), 0);
    std::vector<pid_t> children;
    for (int g = 0; g < kGames; ++g) {
      const fs::path own = logs / ("own-" + std::to_string(g));
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (const int fd : {start[1], saved[0], menu[1]}) ::close(fd);
        char go = 0;
        (void)::read(start[0], &go, 1);
        ScriptOptions options;
        options.lock_wait = std::chrono::milliseconds(300);
        options.places = platform::FilePlaces{{dir}, dir, own};
        ScriptHost host(options);
        Console con(host);
        Program p(con);
        load_leaderboard(p.con, p.leaderboard);
        p.game.player_name = "H" + std::to_string(g);
        place_score(p.leaderboard, p.game.player_name, static_cast<float>(100 + g));
        save_leaderboard(p.con, p.leaderboard);
        // What the table's rows under the board say for this player.
        write_bytes(logs / std::to_string(g), file_warning_line(p.leaderboard));
        (void)::write(saved[1], "s", 1);
        (void)::read(menu[0], &go, 1);
        retry_unsaved_results(p.con, p.leaderboard);  // the closing menu
        keep_unsaved_results(p.con, p.leaderboard);   // the end
        ::_exit(p.leaderboard.unsaved_results.empty() ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(start[1]);  // go
    for (int g = 0; g < kGames; ++g) {
      char s = 0;
      ASSERT_EQ(::read(saved[0], &s, 1), 1);
    }
    EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty({})) << "a game wrote the board without its lock";
    for (int g = 0; g < kGames; ++g)
      EXPECT_EQ(file_bytes(logs / std::to_string(g)), "(classifica occupata)") << "game " << g << "'s table";
    if (freed) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
    }
    for (int g = 0; g < kGames; ++g) (void)::write(menu[1], "m", 1);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<Result> all;
    for (int g = 0; g < kGames; ++g) all.push_back({"H" + std::to_string(g), 100 + g});
    if (freed) {
      EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty(all)) << "a result retried at the closing menu is missing";
    } else {
      EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty({}));
      // Each result is in a file of its player's own, ready for the next game.
      for (int g = 0; g < kGames; ++g) {
        const fs::path own = logs / ("own-" + std::to_string(g));
        const std::set<std::string> kept = names_in(own);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(file_bytes(own / *kept.begin()),
                  "\"H" + std::to_string(g) + "\"," + std::to_string(100 + g) + "\r\n");
      }
      ::kill(holder, SIGKILL);
      ::waitpid(holder, nullptr, 0);
      // The next game on this account places the kept result with its own and removes the file.
      const fs::path own = logs / "own-0";
      ScriptOptions options;
      options.places = platform::FilePlaces{{dir}, dir, own};
      ScriptHost host(options);
      Console con(host);
      Program p(con);
      load_leaderboard(p.con, p.leaderboard);
      // A second game of the same player starting at once does not take the same result again.
      ScriptHost second_host(options);
      Console second_con(second_host);
      Program second(second_con);
      load_leaderboard(second.con, second.leaderboard);
      EXPECT_TRUE(second.leaderboard.unsaved_results.empty()) << "two games took the same kept result";
      p.game.player_name = "Next";
      place_score(p.leaderboard, p.game.player_name, 50);
      save_leaderboard(p.con, p.leaderboard);
      EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty({{"H0", 100}, {"Next", 50}}));
      EXPECT_TRUE(names_in(own).empty()) << "the kept file stayed once its result was saved";
    }
    EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
    for (const int fd : {start[0], saved[0], saved[1], menu[0], menu[1]}) ::close(fd);
    fs::remove_all(dir);
    fs::remove_all(logs);
  }
}

}  // namespace
}  // namespace morbi::test
