// A class sharing one board: what a student's save leaves of the board's owner and mode, the
// copies set aside, and pictures another account planted in the starting folder. The games run
// as separate accounts (numeric ids, no other groups), so the permissions hold as they do in a
// classroom; as another account, only the cases a non-root test can plant are run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/desktop/folder_files.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tests/platform/file_cases.h"
#include "tests/platform/planted_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using namespace planted;

TEST(PlantedFiles, InAGroupFolderTheBoardKeepsItsOwnerAndModeAfterAStudentsSave) {
  if (!running_as_root()) GTEST_SKIP() << "playing as other accounts needs root";
  const fs::path shared = fresh_folder("group");
  own(shared, kTeacher, kClass, 02775);
  const fs::path board = shared / "graduor";
  write_bytes(board, empty_board());
  own(board, kTeacher, kClass, 0664);
  struct stat before {};
  ASSERT_EQ(::lstat(board.c_str(), &before), 0);
  const Seen seen = plays(kStudent, "Student", 300, shared, fs::path());
  EXPECT_EQ(seen.status, 0);
  EXPECT_EQ(seen.warning, "") << seen.reports;
  struct stat after {};
  ASSERT_EQ(::lstat(board.c_str(), &after), 0);
  EXPECT_TRUE(file_bytes(board).starts_with("\"Student\",300\r\n"));
  EXPECT_EQ(after.st_uid, kTeacher) << "the board became the student's";
  EXPECT_EQ(after.st_gid, kClass);
  EXPECT_EQ(after.st_mode & 07777, 0664u);
  EXPECT_EQ(after.st_ino, before.st_ino) << "expected the board rewritten where it is";
  // The log says why, once: the board is the teacher's (it is neither hard-linked nor in a
  // folder that takes no new file).
  const std::string why = " is another account's, so it is rewritten in place to keep its owner";
  EXPECT_NE(seen.reports.find(board.string() + why), std::string::npos) << seen.reports;
  EXPECT_EQ(seen.reports.find("hard-linked"), std::string::npos) << seen.reports;
  EXPECT_EQ(names_in(shared), std::set<std::string>{"graduor"});
  fs::remove_all(shared);
}

TEST(PlantedFiles, CopiesSetAsideKeepTheBoardsModeAndAnotherAccountsBoardIsCopiedForThePlayerAlone) {
  if (!running_as_root()) GTEST_SKIP() << "playing as other accounts needs root";
  constexpr gid_t kStudentsOwn = 2202;  // a group the teacher is not in
  const struct {
    const char* what;
    uid_t player;
    uid_t board_owner;
    gid_t board_group;
    mode_t board_mode;
    mode_t folder_mode;
    mode_t copy_mode;
    gid_t copy_group;
  } cases[] = {
      {"the teacher's own private board", kTeacher, kTeacher, kClass, 0600, 01777, 0600, kClass},
      {"the teacher's own board for the group", kTeacher, kTeacher, kClass, 0660, 01777, 0660, kClass},
      // Another account's board: the copy is the player's, with the board's group and no more
      // than the group's read, so the board's owner reads the old board through the group.
      {"a student's board readable by all", kTeacher, kStudent, kClass, 0666, 01777, 0640, kClass},
      {"the teacher's group board in the group's folder, found damaged by a student", kStudent, kTeacher, kClass, 0664,
       02775, 0640, kClass},
      {"the teacher's group board only the group reads, found damaged by a student", kStudent, kTeacher, kClass, 0660,
       02775, 0640, kClass},
      // A group the player is not in cannot be given to the copy: it is the player's alone.
      {"a student's board of a group the teacher is not in", kTeacher, kStudent, kStudentsOwn, 0666, 01777, 0600,
       kClass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = fresh_folder("aside");
    if (c.folder_mode == 01777) own(shared, 0, 0, 01777);
    else own(shared, kTeacher, kClass, c.folder_mode);
    const fs::path board = shared / "graduor";
    write_bytes(board, "not a board\r\n");
    own(board, c.board_owner, c.board_group, c.board_mode);
    const Seen seen = plays(c.player, "Teacher", 500, shared, fs::path());
    ASSERT_EQ(seen.status, 0);
    EXPECT_EQ(seen.warning, "") << seen.reports;
    fs::path copy;
    for (const std::string& name : names_in(shared))
      if (name.starts_with("graduor.bad-")) copy = shared / name;
    ASSERT_FALSE(copy.empty()) << seen.reports;
    struct stat st {};
    ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.copy_mode);
    EXPECT_EQ(st.st_uid, c.player);
    EXPECT_EQ(st.st_gid, c.copy_group);
    EXPECT_EQ(file_bytes(copy), "not a board\r\n");
    if (c.board_owner != c.player) {
      // The board's owner, in the class's group but no other, reads the copy when the board's group is the class's.
      const int read = as_account(c.board_owner, kClass, [&] { return file_bytes(copy) == "not a board\r\n" ? 0 : 1; });
      EXPECT_EQ(read, c.board_group == kClass ? 0 : 1);
    }
    fs::remove_all(shared);
  }
}

TEST(PlantedFiles, PicturesPlantedInTheStartingFolderByAnotherAccountAreNotUsed) {
  if (!running_as_root()) GTEST_SKIP() << "planting files as other accounts needs root";
  const fs::path root = fresh_folder("pictures");
  const fs::path start = root / "class";
  const fs::path installed = root / "share";
  fs::create_directories(start);
  fs::create_directories(installed);
  own(start, 0, 0, 01777);
  write_bytes(installed / "tavorin", "installed");
  write_bytes(installed / "BAN1", "installed banner");
  write_bytes(start / "tavorin", "planted");
  own(start / "tavorin", kStudent, kStudent, 0644);
  fs::create_symlink(installed / "BAN1", start / "BAN1");
  own(start / "BAN1", kStudent, kStudent, 0);
  write_bytes(start / "PODIO", "the teacher's own");
  own(start / "PODIO", kTeacher, kClass, 0644);
  ASSERT_EQ(::mkfifo((start / "OMPOD1").c_str(), 0666), 0);
  own(start / "OMPOD1", kStudent, kStudent, 0666);
  write_bytes(installed / "OMPOD1", "installed figure");

  const fs::path out = fresh_folder("pictures-seen");
  ::chmod(out.c_str(), 0777);
  const int status = as_account(kTeacher, kClass, [&] {
    // The reasons go to stderr, as the window game writes them.
    const int log = ::open((out / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(log, 2);
    FolderFiles files(platform::FilePlaces{{start, installed}, start});
    std::string seen;
    for (const char* name : {"tavorin", "BAN1", "PODIO", "OMPOD1"})
      seen += files.read_picture(name).bytes.value_or("-") + "|";
    write_bytes(out / "pictures", seen);
    std::fflush(stderr);
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(file_bytes(out / "pictures"), "installed|installed banner|the teacher's own|installed figure|");
  // One line for each picture passed over, naming it and why.
  const std::string said = file_bytes(out / "stderr");
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
  for (const std::string& line : {(start / "tavorin").string() + " is not used (it belongs to another account)",
                                  (start / "BAN1").string() + " is not used (an unsafe link",
                                  (start / "OMPOD1").string() + " is not used (not a regular file)"})
    EXPECT_NE(said.find(line), std::string::npos) << said;
  fs::remove_all(out);
  fs::remove_all(root);
}

}  // namespace
}  // namespace morbi::test
