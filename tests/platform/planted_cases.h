// A class sharing one board: the teacher's and a student's accounts and their class, an empty
// board, files given to an account, and one game played as an account with what it saw.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tests/platform/file_cases.h"

namespace morbi::test::planted {

inline constexpr uid_t kTeacher = 2101;
inline constexpr uid_t kStudent = 2102;
inline constexpr gid_t kClass = 2100;

inline const std::string kEmptyRecord = "\"       \",0\r\n";
inline const std::string kSecret = "the teacher's private notes\n";

inline std::string empty_board() {
  std::string bytes;
  for (int i = 0; i < 20; ++i) bytes += kEmptyRecord;
  return bytes;
}

inline void own(const std::filesystem::path& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(::lchown(path.c_str(), uid, gid), 0) << path;
  if (!std::filesystem::is_symlink(path)) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
  }
}

// What one game saw: the warning under its table and its log.
struct Seen {
  int status = -1;  // 0 when the game ran to its end
  std::string warning;
  std::string reports;
};

// One game as the account `uid` on the board in `dir`: start-up, a result, its save, its end.
inline Seen plays(uid_t uid, const std::string& name, float points, const std::filesystem::path& dir,
                  const std::filesystem::path& own_dir) {
  const std::filesystem::path out = fresh_folder("seen");
  ::chmod(out.c_str(), 0777);
  Seen seen;
  seen.status = as_account(
      uid, kClass,
      [&] {
        ScriptOptions options;
        options.places = platform::FilePlaces{{dir}, dir, own_dir};
        options.lock_wait = std::chrono::milliseconds(300);
        ScriptHost host(options);
        Console con(host);
        Program p(con);
        load_leaderboard(p.con, p.leaderboard);
        p.game.player_name = name;
        if (place_score(p.leaderboard, p.game.player_name, points)) save_leaderboard(p.con, p.leaderboard);
        keep_unsaved_results(p.con, p.leaderboard);
        std::string log;
        for (const std::string& line : host.reports()) log += line + "\n";
        write_bytes(out / "warning", p.leaderboard.file_warning);
        write_bytes(out / "reports", log);
        return 0;
      },
      20);
  seen.warning = file_bytes(out / "warning");
  seen.reports = file_bytes(out / "reports");
  std::filesystem::remove_all(out);
  return seen;
}

}  // namespace morbi::test::planted
