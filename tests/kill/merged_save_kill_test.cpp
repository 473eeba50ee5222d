// Games in separate processes saving merged boards on one leaderboard file, killed at random
// moments: the file is always one whole board and no result saved before a kill is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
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
