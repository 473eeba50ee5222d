// Games in separate processes on one shared board: the results they save and the process that
// plays one such game.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/script/script_host.h"
#include "ranking/leaderboard.h"

namespace morbi::test {

struct Result {
  std::string name;
  int points = 0;
};

inline const std::string kEmptyRecord = "\"       \",0\r\n";

// One game's process: loads the board, then places and saves each result in turn. Exits 0 when
// every save went through without a word on stderr (a lock missed, a failure), 1 otherwise.
// With `confirm`, writes each result's points there once its save has returned.
[[noreturn]] inline void run_game_process(const std::filesystem::path& dir, const std::vector<Result>& results,
                                          int start_fd, int confirm_fd, const std::filesystem::path& log) {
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
    load_leaderboard(p.con, p.leaderboard);
    for (const Result& r : results) {
      p.game.player_name = r.name;
      if (!place_score(p.leaderboard, p.game.player_name, static_cast<float>(r.points))) continue;
      save_leaderboard(p.con, p.leaderboard);
      if (!p.leaderboard.file_warning.empty()) status = 1;
      if (confirm_fd >= 0) (void)::write(confirm_fd, &r.points, sizeof r.points);
    }
  } catch (...) {
    status = 2;
  }
  std::fflush(stderr);
  if (::lseek(2, 0, SEEK_END) > 0) status = status ? status : 1;
  ::_exit(status);
}

}  // namespace morbi::test
