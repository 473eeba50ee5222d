// The leaderboard file survives a rewrite in place killed at any moment: afterwards the file is
// always a whole board that loads.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/program.h"
#include "app/program_state.h"
#include "console/item_file.h"
#include "hosts/desktop/desktop_files.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tests/kill/kill_folders.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using kill_folders::file_bytes;
using kill_folders::fresh_dir;

constexpr int kRewriteKills = 400;

// A board of twenty records whose names are `width` letters long.
std::string board_with_names(char letter, int width) {
  std::string bytes;
  for (int i = 0; i < 20; ++i)
    append_record(bytes, std::string(static_cast<std::size_t>(width), letter), std::to_string(900 - i));
  return bytes;
}

// A rewrite in place (a hard-linked board, or a folder that takes no new file) killed at
// random moments. The new board is written from the start and then cut to its length, so a
// kill leaves the old board, the new one, or, in the moment between, the new board followed by
// the old one's tail, which loads as the new board (the tail is reported as damage).
TEST(Kill, RewritesInPlaceKilledHalfWayLeaveABoardThatLoads) {
  const struct {
    const char* what;
    bool hard_link;  // else: a folder the game cannot write, the board writable
  } cases[] = {{"a hard-linked board (the new one kept beside while rewriting)", true},
               {"a folder that takes no new file (the new board only in memory)", false}};
  const std::string longer = board_with_names('L', 10), shorter = board_with_names('S', 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.hard_link && ::geteuid() != 0) continue;  // needs another account to be refused the folder
    const fs::path dir = fresh_dir("in-place");
    std::ofstream(dir / "graduor", std::ios::binary) << longer;
    if (c.hard_link) fs::create_hard_link(dir / "graduor", dir / "graduor-link");
    ::chmod((dir / "graduor").c_str(), 0666);
    if (!c.hard_link) ::chmod(dir.c_str(), 0555);
    std::mt19937 rng(17);
    int longer_left = 0, shorter_left = 0, shorter_over_tail = 0, copies_left = 0;
    for (int round = 0; round < kRewriteKills; ++round) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (!c.hard_link && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(4);
        for (unsigned i = 0;; ++i) {
          const std::string& bytes = (i & 1) ? longer : shorter;
          const FileUpdate u = update_desktop_file(dir / "graduor", [&](const std::optional<std::string>&) {
            return FileChange{bytes, std::nullopt};
          });
          if (!u.ok || !u.in_place) ::_exit(5);
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the rewriting game stopped by itself with status " << WEXITSTATUS(status);
      const std::string now = file_bytes(dir / "graduor");
      if (c.hard_link) {
        EXPECT_EQ(file_bytes(dir / "graduor-link"), now) << "the other name sees other contents";
      }
      if (now == longer) {
        ++longer_left;
      } else if (now == shorter) {
        ++shorter_left;
      } else {
        ASSERT_EQ(now, shorter + longer.substr(shorter.size()))
            << "after a kill in round " << round << " the file is neither board nor the new one over the old";
        ++shorter_over_tail;
        ScriptOptions options;
        options.places = platform::FilePlaces{{dir}, dir};
        ScriptHost host(options);
        Console con(host);
        Program p(con);
        testing::internal::CaptureStderr();
        load_leaderboard(p.con, p.leaderboard);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(p.leaderboard.records.entries[19].name, "SSS") << "the new board's records were not kept";
        std::ofstream(dir / "graduor", std::ios::binary | std::ios::trunc) << longer;
      }
      if (!c.hard_link) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.path().filename().string().starts_with("graduor.tmp-")) continue;
        const std::string kept = file_bytes(entry.path());
        EXPECT_TRUE(kept == longer || kept == shorter || longer.starts_with(kept) || shorter.starts_with(kept))
            << "the copy kept beside holds something else";
        ++copies_left;
        fs::remove(entry.path());
      }
    }
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
    std::printf(
        "kill: %s: %d rewrites killed: %d left the longer board, %d the shorter, %d the shorter over the "
        "longer's tail; %d copies kept beside were left\n",
        c.what, kRewriteKills, longer_left, shorter_left, shorter_over_tail, copies_left);
  }
}

}  // namespace
}  // namespace morbi::test
