// Games in separate processes sharing one leaderboard file: two and eight saving at once, over
// and over, keep every result that ranks; and saves killed at random moments never lose a
// result that was saved before the kill.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/script/script_host.h"
#include "ranking/leaderboard.h"
#include "tests/platform/file_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

struct Result {
  std::string name;
  int points = 0;
};

const std::string kEmptyRecord = "\"       \",0\r\n";

// The file that holds the twenty best of these results with distinct points, written by hand.
std::string best_twenty(std::vector<Result> results) {
  std::sort(results.begin(), results.end(), [](const Result& a, const Result& b) { return a.points > b.points; });
  std::string bytes;
  for (std::size_t i = 0; i < 20; ++i)
    bytes +=
        i < results.size() ? "\"" + results[i].name + "\"," + std::to_string(results[i].points) + "\r\n" : kEmptyRecord;
  return bytes;
}

// The file's records read by this test on its own: "name",whole-points CR LF, twenty of them.
std::optional<std::vector<Result>> records_of(const std::string& bytes) {
  std::vector<Result> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = bytes.substr(at, end - at);
    const std::size_t close = line.find("\",", 1);
    if (line.empty() || line[0] != '"' || close == std::string::npos) return std::nullopt;
    const std::string digits = line.substr(close + 2);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    records.push_back({line.substr(1, close - 1), std::stoi(digits)});
    at = end + 2;
  }
  if (records.size() != 20) return std::nullopt;
  return records;
}

// One game's process: loads the board, then places and saves each result in turn. Exits 0 when
// every save went through without a word on stderr (a lock missed, a failure), 1 otherwise.
// With `confirm`, writes each result's points there once its save has returned.
[[noreturn]] void run_game_process(const fs::path& dir, const std::vector<Result>& results, int start_fd,
                                   int confirm_fd, const fs::path& log) {
  const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(log_fd, 2);
  char go = 0;
  if (start_fd >= 0) (void)::read(start_fd, &go, 1);  // all games start together
  int status = 0;
  try {
    // A busy machine may make a game wait long for its turn; the wait is not what is tested here.
    ScriptOptions options;
    options.lock_wait = std::chrono::seconds(60);
    options.places = platform::FilePlaces{{dir}, dir};
    ScriptHost host(options);
    Console con(host);
    Program p(con);
    load_leaderboard(p.con, p.ranking);
    for (const Result& r : results) {
      p.game.player_name = r.name;
      if (!place_score(p.ranking, p.game.player_name, static_cast<float>(r.points))) continue;
      save_leaderboard(p.con, p.ranking);
      if (!p.ranking.file_warning.empty()) status = 1;
      if (confirm_fd >= 0) (void)::write(confirm_fd, &r.points, sizeof r.points);
    }
  } catch (...) {
    status = 2;
  }
  std::fflush(stderr);
  if (::lseek(2, 0, SEEK_END) > 0) status = status ? status : 1;
  ::_exit(status);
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
        load_leaderboard(p.con, p.ranking);
        p.game.player_name = "H" + std::to_string(g);
        place_score(p.ranking, p.game.player_name, static_cast<float>(100 + g));
        save_leaderboard(p.con, p.ranking);
        // What the table's rows under the board say for this player.
        write_bytes(logs / std::to_string(g), file_warning_line(p.ranking));
        (void)::write(saved[1], "s", 1);
        (void)::read(menu[0], &go, 1);
        retry_unsaved_results(p.con, p.ranking);  // the closing menu
        keep_unsaved_results(p.con, p.ranking);   // the end
        ::_exit(p.ranking.unsaved_results.empty() ? 0 : 1);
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
      load_leaderboard(p.con, p.ranking);
      // A second game of the same player starting at once does not take the same result again.
      ScriptHost second_host(options);
      Console second_con(second_host);
      Program second(second_con);
      load_leaderboard(second.con, second.ranking);
      EXPECT_TRUE(second.ranking.unsaved_results.empty()) << "two games took the same kept result";
      p.game.player_name = "Next";
      place_score(p.ranking, p.game.player_name, 50);
      save_leaderboard(p.con, p.ranking);
      EXPECT_EQ(file_bytes(dir / "graduor"), best_twenty({{"H0", 100}, {"Next", 50}}));
      EXPECT_TRUE(names_in(own).empty()) << "the kept file stayed once its result was saved";
    }
    EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
    for (const int fd : {start[0], saved[0], saved[1], menu[0], menu[1]}) ::close(fd);
    fs::remove_all(dir);
    fs::remove_all(logs);
  }
}

TEST(Kill, MergedSavesKilledAtRandomMomentsKeepEveryResultSavedBefore) {
  constexpr int kRounds = 150;
  constexpr int kGames = 3;
  const fs::path dir = fresh_folder("kill-merged");
  const fs::path logs = fresh_folder("kill-merged-logs");
  std::mt19937 rng(13);
  std::vector<int> confirmed;  // points of results whose save returned before the kill
  int killed = 0, whole = 0;
  for (int round = 0; round < kRounds; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    std::vector<pid_t> children;
    for (int g = 0; g < kGames; ++g) {
      std::vector<Result> mine;
      // Later rounds score higher, so each round pushes older results down and out.
      for (int k = 0; k < 200; ++k)
        mine.push_back({"K" + std::to_string(g) + "r" + std::to_string(round), round * 1000 + k * kGames + g + 1});
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(pipe_fds[0]);
        run_game_process(dir, mine, -1, pipe_fds[1], logs / std::to_string(g));
      }
      children.push_back(child);
    }
    ::close(pipe_fds[1]);
    // Once a first save has gone through, the kills come at a random moment of the saves after it.
    int points = 0;
    struct pollfd first {
      pipe_fds[0], POLLIN, 0
    };
    if (::poll(&first, 1, 10000) == 1 &&
        ::read(pipe_fds[0], &points, sizeof points) == static_cast<ssize_t>(sizeof points))
      confirmed.push_back(points);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
    for (const pid_t child : children) ::kill(child, SIGKILL);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      killed += WIFSIGNALED(status) ? 1 : 0;
    }
    while (::read(pipe_fds[0], &points, sizeof points) == static_cast<ssize_t>(sizeof points))
      confirmed.push_back(points);
    ::close(pipe_fds[0]);

    const std::string bytes = file_bytes(dir / "graduor");
    if (bytes == "<missing>") continue;  // killed before the first save made the file
    const std::optional<std::vector<Result>> records = records_of(bytes);
    ASSERT_TRUE(records) << "after the kills of round " << round << " the file is not one whole board:\n" << bytes;
    ++whole;
    for (std::size_t i = 1; i < records->size(); ++i)
      ASSERT_GE((*records)[i - 1].points, (*records)[i].points) << "round " << round << ": the board is out of order";
    const int lowest = records->back().points;
    for (const int c : confirmed) {
      const bool kept = std::any_of(records->begin(), records->end(), [&](const Result& r) { return r.points == c; });
      ASSERT_TRUE(kept || c < lowest) << "round " << round << ": the saved result of " << c
                                      << " points is missing though it ranks";
    }
  }
  int left = 0;
  for (const auto& entry : fs::directory_iterator(dir)) left += entry.path().filename() != "graduor";
  std::printf(
      "kill: %d games killed during merged saves in %d rounds, the file one whole board every time (%d "
      "checked), %zu saved results all kept while they ranked; %d temporary files left behind\n",
      killed, kRounds, whole, confirmed.size(), left);
  fs::remove_all(dir);
  fs::remove_all(logs);
}

}  // namespace
}  // namespace morbi::test
