// A class sharing one board: files and links another account planted in the shared folder, in
// the board's place and on its way, and what each game must do with them: follow, read and copy
// nothing it cannot trust. The games run as separate accounts (numeric ids, no other groups), so
// the permissions hold as they do in a classroom; as another account, only the cases a non-root
// test can plant are run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/program_state.h"
#include "hosts/script/script_host.h"
#include "platform/files.h"
#include "ranking/leaderboard.h"
#include "tests/platform/file_cases.h"
#include "tests/platform/planted_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using namespace planted;

TEST(PlantedFiles, ABoardPlantedInASharedFolderIsNeitherFollowedNorReadNorCopied) {
  if (!running_as_root()) GTEST_SKIP() << "planting files as other accounts needs root";
  enum class Then : std::uint8_t { Refused, Saved };
  const struct {
    const char* what;
    std::function<void(const fs::path& board, const fs::path& notes)> plant;
    Then then;
    const char* warning;  // under the table
  } cases[] = {
      {"a student's link to the teacher's 0600 notes",
       [](const fs::path& board, const fs::path& notes) {
         fs::create_symlink(notes, board);
         own(board, kStudent, kStudent, 0);
       },
       Then::Refused, "collegamento non sicuro"},
      {"a student's dangling link to a file the game would make",
       [](const fs::path& board, const fs::path& notes) {
         fs::create_symlink(notes.parent_path() / "made-by-the-game", board);
         own(board, kStudent, kStudent, 0);
       },
       Then::Refused, "collegamento non sicuro"},
      {"a hard link to the teacher's notes, made where hard links are not protected",
       [](const fs::path& board, const fs::path& notes) { fs::create_hard_link(notes, board); }, Then::Refused,
       "collegamento non sicuro"},
      {"a pipe 0444",
       [](const fs::path& board, const fs::path&) {
         ASSERT_EQ(::mkfifo(board.c_str(), 0444), 0);
         own(board, kStudent, kStudent, 0444);
       },
       Then::Refused, "non e' un file"},
      {"a pipe 0666",
       [](const fs::path& board, const fs::path&) {
         ASSERT_EQ(::mkfifo(board.c_str(), 0666), 0);
         own(board, kStudent, kStudent, 0666);
       },
       Then::Refused, "non e' un file"},
      {"a student's link to a device",
       [](const fs::path& board, const fs::path&) {
         fs::create_symlink("/dev/zero", board);
         own(board, kStudent, kStudent, 0);
       },
       Then::Refused, "collegamento non sicuro"},
      {"root's own link to the kernel's log, a file that looks regular and waits for news",
       [](const fs::path& board, const fs::path&) {
         fs::create_symlink("/proc/kmsg", board);
         own(board, 0, 0, 0);
       },
       Then::Refused, "non e' un file"},
      {"a device in the board's place",
       [](const fs::path& board, const fs::path&) {
         // As /dev/zero; a container without the right to make devices skips this case.
         (void)::mknod(board.c_str(), S_IFCHR | 0666, ::makedev(1, 5));
       },
       Then::Refused, "non e' un file"},
      {"a sparse board of 2 GB",
       [](const fs::path& board, const fs::path&) {
         write_bytes(board, empty_board());
         fs::resize_file(board, std::uintmax_t{2} << 30);
         own(board, kStudent, kStudent, 0666);
       },
       Then::Refused, "file troppo grande"},
      {"a student's own board, writable by all (the control: a shared board is used)",
       [](const fs::path& board, const fs::path&) {
         write_bytes(board, empty_board());
         own(board, kStudent, kStudent, 0666);
       },
       Then::Saved, ""},
  };
  // The teacher plays, then root: root passes every permission, so only the checks stop it.
  for (const uid_t player : {kTeacher, uid_t{0}})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (player == 0 ? ", played as root" : ", played by the teacher"));
      const fs::path root = fresh_folder("planted");
      const fs::path home = root / "teacher";
      const fs::path shared = root / "class";
      fs::create_directories(home / "data");
      fs::create_directories(shared);
      own(home, kTeacher, kClass, 0700);
      own(home / "data", kTeacher, kClass, 0700);
      own(shared, 0, 0, 01777);
      const fs::path notes = home / "notes.txt";
      write_bytes(notes, kSecret);
      own(notes, kTeacher, kClass, 0600);
      const fs::path board = shared / "graduor";
      c.plant(board, notes);
      const std::set<std::string> planted = names_in(shared);

      const auto started = std::chrono::steady_clock::now();
      const Seen seen = plays(player, "Teacher", 500, shared, home / "data");
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ASSERT_EQ(seen.status, 0) << "the game did not end (it hung or failed)";
      EXPECT_EQ(file_bytes(notes), kSecret) << "the teacher's notes were written";
      EXPECT_FALSE(fs::exists(home / "made-by-the-game")) << "a dangling link made a file";
      if (c.then == Then::Refused) {
        EXPECT_EQ(seen.warning, c.warning) << seen.reports;
        EXPECT_EQ(names_in(shared), planted) << "something was copied or made beside the planted file";
        // The result is not lost: it is kept in the teacher's own folder, for the teacher alone.
        const std::set<std::string> kept = names_in(home / "data");
        ASSERT_EQ(kept.size(), 1u) << seen.reports;
        const fs::path kept_file = home / "data" / *kept.begin();
        EXPECT_TRUE(kept_file.filename().string().starts_with("graduor.unsaved-")) << kept_file;
        EXPECT_EQ(file_bytes(kept_file), "\"Teacher\",500\r\n");
        struct stat st {};
        ASSERT_EQ(::lstat(kept_file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_uid, player);
        EXPECT_NE(seen.reports.find(kept_file.string()), std::string::npos) << seen.reports;
      } else {
        EXPECT_EQ(seen.warning, "") << seen.reports;
        EXPECT_TRUE(file_bytes(board).starts_with("\"Teacher\",500\r\n"));
        struct stat st {};
        ASSERT_EQ(::lstat(board.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kStudent) << "the board changed owner";
        EXPECT_EQ(st.st_mode & 07777, 0666u);
      }
      EXPECT_LT(seconds, 15) << "the game hung on the planted file";
      fs::remove_all(root);
    }
}

TEST(PlantedFiles, ALinkIsFollowedOnlyWhereItsOwnerMayBeTrusted) {
  if (!running_as_root()) GTEST_SKIP() << "links of other accounts need root to plant";
  // The link is the board's own name (seat/graduor -> board), or a folder on the way to it
  // (seat/desk -> the folder of the board, read as seat/desk/board): the same rule for both.
  enum class Link : std::uint8_t { File, Folder };
  const struct {
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } rules[] = {
      // A folder only its owner writes: the player's own links and root's.
      {0755, kTeacher, kTeacher, true},
      {0755, kTeacher, 0, true},
      {0777, kTeacher, kStudent, false},
      // Another account's folder only it writes: its links are still not the teacher's to follow.
      {0755, kStudent, kStudent, false},
      // A group folder: a student's link is never the teacher's to follow.
      {02775, kTeacher, kStudent, false},
      // A sticky folder every account writes: the player's own; the owner's only when that is root.
      {01777, 0, kTeacher, true},
      {01777, 0, 0, true},
      {01777, 0, kStudent, false},
      {01777, kStudent, kStudent, false},
      {01777, kStudent, 0, false},
  };
  for (const Link link : {Link::File, Link::Folder})
    for (const auto& c : rules) {
      SCOPED_TRACE(std::string(link == Link::File ? "the board's link" : "a folder's link") + " in folder " +
                   std::to_string(c.folder_mode) + " of " + std::to_string(c.folder_owner) + ", link of " +
                   std::to_string(c.link_owner));
      const fs::path root = fresh_folder("trust");
      write_bytes(root / "board", empty_board());
      own(root / "board", kTeacher, kClass, 0666);
      fs::create_directories(root / "seat");
      const fs::path planted = root / "seat" / (link == Link::File ? "graduor" : "desk");
      fs::create_symlink(link == Link::File ? root / "board" : root, planted);
      own(planted, c.link_owner, c.link_owner, 0);
      own(root / "seat", c.folder_owner, kClass, c.folder_mode);
      const fs::path read = link == Link::File ? planted : planted / "board";
      const int status = as_account(kTeacher, kClass, [&] {
        std::error_code ec;
        const std::optional<std::string> bytes = platform::read_checked(read, platform::OpenRules{true, true}, ec);
        if (bytes) return *bytes == empty_board() ? 0 : 3;
        return platform::refusal_of(ec) == platform::FileRefusal::UnsafeLink ? 1 : 2;
      });
      EXPECT_EQ(status, c.followed ? 0 : 1);
      fs::remove_all(root);
    }
}

TEST(PlantedFiles, AFolderLinkedByAnotherAccountOnTheBoardsWayIsNotFollowed) {
  if (!running_as_root()) GTEST_SKIP() << "planting links as other accounts needs root";
  // Laid out for each case: class/ (root's, 1777, where students plant), system/ (root's
  // 0755, as /etc), teacher/ (the teacher's 0700, with the private notes.txt), start/ (the
  // player's own, where its own link to the board may be).
  const struct {
    const char* what;
    uid_t player;
    // Plants the links; gives the board's folder as the player's game is told it.
    std::function<fs::path(const fs::path& root)> plant;
    bool followed;
    const char* lands;  // where the board is written when the links are followed
  } cases[] = {
      {"root's own link to class/room/graduor, room a student's link to the system's folder", 0,
       [](const fs::path& root) {
         fs::create_symlink(root / "class" / "room" / "graduor", root / "start" / "graduor");
         fs::create_symlink(root / "system", root / "class" / "room");
         own(root / "class" / "room", kStudent, kStudent, 0);
         return root / "start";
       },
       false, "system/graduor"},
      {"the teacher's own link to class/sd2/notes.txt, sd2 a student's link to the teacher's folder", kTeacher,
       [](const fs::path& root) {
         fs::create_symlink(root / "class" / "sd2" / "notes.txt", root / "class" / "graduor");
         own(root / "class" / "graduor", kTeacher, kClass, 0);
         fs::create_symlink(root / "teacher", root / "class" / "sd2");
         own(root / "class" / "sd2", kStudent, kStudent, 0);
         return root / "class";
       },
       false, "teacher/notes.txt"},
      {"the board's folder named through a student's link in the student's own folder", kTeacher,
       [](const fs::path& root) {
         fs::create_directories(root / "student");
         fs::create_symlink(root / "teacher", root / "student" / "desk");
         own(root / "student" / "desk", kStudent, kStudent, 0);
         own(root / "student", kStudent, kStudent, 0755);
         return root / "student" / "desk";
       },
       false, "teacher/graduor"},
      // The controls: links of root's and of the player's own lead where they say.
      {"root's own link to class/room/graduor, room root's own link", 0,
       [](const fs::path& root) {
         fs::create_symlink(root / "class" / "room" / "graduor", root / "start" / "graduor");
         fs::create_symlink(root / "system", root / "class" / "room");
         return root / "start";
       },
       true, "system/graduor"},
      {"the board's folder named through the teacher's own link", kTeacher,
       [](const fs::path& root) {
         fs::create_symlink(root / "teacher", root / "start" / "desk");
         own(root / "start" / "desk", kTeacher, kClass, 0);
         return root / "start" / "desk";
       },
       true, "teacher/graduor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = fresh_folder("folder-link");
    for (const char* folder : {"class", "system", "teacher", "start", "data"}) fs::create_directories(root / folder);
    own(root / "class", 0, 0, 01777);
    own(root / "system", 0, 0, 0755);
    own(root / "teacher", kTeacher, kClass, 0700);
    own(root / "start", c.player, kClass, 0755);
    own(root / "data", c.player, kClass, 0700);
    write_bytes(root / "teacher" / "notes.txt", kSecret);
    own(root / "teacher" / "notes.txt", kTeacher, kClass, 0600);
    const fs::path dir = c.plant(root);
    const std::set<std::string> system = names_in(root / "system");

    const Seen seen = plays(c.player, "Teacher", 500, dir, root / "data");
    ASSERT_EQ(seen.status, 0) << "the game did not end (it hung or failed)";
    if (c.followed) {
      EXPECT_EQ(seen.warning, "") << seen.reports;
      EXPECT_TRUE(file_bytes(root / c.lands).starts_with("\"Teacher\",500\r\n")) << seen.reports;
      continue;
    }
    EXPECT_EQ(seen.warning, "collegamento non sicuro") << seen.reports;
    EXPECT_EQ(file_bytes(root / "teacher" / "notes.txt"), kSecret) << "the teacher's notes were written";
    EXPECT_EQ(names_in(root / "system"), system) << "a file was made in the system's folder";
    EXPECT_EQ(names_in(root / "teacher"), std::set<std::string>{"notes.txt"});
    // The result is kept in the player's own folder, as for any board that cannot be used.
    EXPECT_EQ(names_in(root / "data").size(), 1u) << seen.reports;
    fs::remove_all(root);
  }
}

}  // namespace
}  // namespace morbi::test
