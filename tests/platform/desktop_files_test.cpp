// The desktop hosts' update of a data file, on real files in temporary folders: symbolic links
// followed, permissions kept, hard links and folders that take no new file rewritten in place,
// a write-protected file refused, a lock held too long, a full disk.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "hosts/desktop/desktop_files.h"
#include "platform/locked_replace.h"
#include "tests/platform/file_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

// Puts a real file, link or folder into a chosen state, runs one update on it, and then looks at
// the result from outside: the reported outcome, the bytes, the inode or mode where they matter,
// and the names left in the folder. That last look catches temporary files and backup copies.
// Cases that depend on permissions run the update in a child process under another account and
// bring the outcome back as an exit status. Lock cases use a second process that must be killed
// and reaped before the lock counts as free.
const std::string kOld = "\"Old\",1\r\n";
const std::string kNew = "\"New\",2\r\n\"Two\",1\r\n";

// Asks for an update whose new contents are kNew whatever the file holds now, so a test can tell
// from the bytes alone whether the save landed. A shorter wait keeps the lock test quick.
FileUpdate write_new(const fs::path& path, std::chrono::milliseconds wait = kLockWait) {
  return update_desktop_file(
      path,
      [](const std::optional<std::string>&) {
        return FileChange{kNew, std::nullopt};
      },
      wait);
}

// An update's outcome as an exit status, for updates made in a child process.
int as_status(const FileUpdate& u) {
  // The four flags take bits 0 to 3 and the fault the bits above: ok, written and in place with a
  // fault value of 0 give 1 + 2 + 4 = 7. An exit status keeps only eight bits, so fault values
  // must stay below 16. The detail text does not cross over.
  return (u.ok ? 1 : 0) | (u.written ? 2 : 0) | (u.in_place ? 4 : 0) | (u.lock_missed ? 8 : 0) |
         (static_cast<int>(u.fault) << 4);
}
struct Outcome {
  bool ok, written, in_place, lock_missed;
  FileFault fault;
};
// Undoes as_status, so the bit positions in the two must change together. A status of 48 gives no
// flags and fault value 3.
Outcome from_status(int s) {
  return {(s & 1) != 0, (s & 2) != 0, (s & 4) != 0, (s & 8) != 0, static_cast<FileFault>(s >> 4)};
}

// Uses lstat, so a symbolic link would be described itself and not its target. On failure the test
// is marked failed and a zeroed record is returned, as a function with a result cannot use ASSERT.
struct stat stat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(DesktopFiles, SymbolicLinksAreFollowedAndStayLinks) {
  const struct {
    const char* what;
    bool target_exists;
    bool absolute;
    bool chain;
  } cases[] = {
      {"a relative link to a shared folder", true, false, false},
      {"an absolute link", true, true, false},
      {"a link to a link", true, false, true},
      {"a link to a board not made yet", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = fresh_folder("links");
    fs::create_directories(root / "student");
    fs::create_directories(root / "shared");
    const fs::path target = root / "shared" / "graduor";
    if (c.target_exists) write_bytes(target, kOld);
    // The relative text is resolved from the link's own folder, root/student, and not from the
    // process's working folder.
    fs::path link_to = c.absolute ? target : fs::path("../shared/graduor");
    if (c.chain) {
      // The second link's text is relative to the shared folder. Resolving it from the student's
      // folder would lead back to student/graduor, the first link, and so to a loop.
      fs::create_symlink("graduor", root / "shared" / "board-link");
      link_to = "../shared/board-link";
    }
    fs::create_symlink(link_to, root / "student" / "graduor");

    const FileUpdate u = write_new(root / "student" / "graduor");
    ASSERT_TRUE(u.ok) << u.detail;
    EXPECT_TRUE(fs::is_symlink(root / "student" / "graduor")) << "the student's link was replaced by a file";
    EXPECT_EQ(file_bytes(target), kNew) << "the shared board did not get the save";
    // The student's folder may hold the link alone: a temporary file made beside the link instead
    // of beside its target would show here.
    EXPECT_EQ(names_in(root / "student"), std::set<std::string>{"graduor"});
    std::set<std::string> shared{"graduor"};
    if (c.chain) shared.insert("board-link");
    EXPECT_EQ(names_in(root / "shared"), shared) << "something else was left in the shared folder";
    fs::remove_all(root);
  }
}

TEST(DesktopFiles, ALinkLoopIsRefusedWithAClearReasonAndNothingIsWritten) {
  const fs::path dir = fresh_folder("loop");
  fs::create_symlink("other", dir / "graduor");
  fs::create_symlink("graduor", dir / "other");
  const FileUpdate u = write_new(dir / "graduor");
  EXPECT_FALSE(u.ok);
  EXPECT_EQ(u.fault, FileFault::LinkLoop);
  // The message has to name the path the caller asked for.
  EXPECT_NE(u.detail.find((dir / "graduor").string()), std::string::npos) << u.detail;
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"graduor", "other"}));
  EXPECT_TRUE(fs::is_symlink(dir / "graduor") && fs::is_symlink(dir / "other"));
  fs::remove_all(dir);
}

TEST(DesktopFiles, ModeOwnerAndGroupAreKept) {
  const fs::path dir = fresh_folder("mode");
  const fs::path board = dir / "graduor";
  write_bytes(board, kOld);
  // Set by chmod, which the umask does not touch. Under a common umask of 022 a newly made file
  // would get 0644, so 0664 survives only if the mode is carried over.
  ASSERT_EQ(::chmod(board.c_str(), 0664), 0);
  // Root may give the file to another account, as a teacher's board in a shared folder is.
  const bool other_owner = running_as_root();
  if (other_owner) {
    ASSERT_EQ(::chown(board.c_str(), 1234, 4321), 0);
  }
  const ino_t before = stat_of(board).st_ino;

  const FileUpdate u = write_new(board);
  ASSERT_TRUE(u.ok) << u.detail;
  const struct stat after = stat_of(board);
  EXPECT_EQ(file_bytes(board), kNew);
  // The old file still exists while its replacement is made, so the two cannot share an inode
  // number. A changed number proves that the mode and owner checked below belong to a new file.
  EXPECT_NE(after.st_ino, before) << "expected a new file renamed into place";
  // The mask removes the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(after.st_mode & 07777, 0664u) << "the mode was reset";
  if (other_owner) {
    EXPECT_EQ(after.st_uid, 1234u) << "the owner was changed";
    EXPECT_EQ(after.st_gid, 4321u) << "the group was changed";
  }
  fs::remove_all(dir);
}

TEST(DesktopFiles, AHardLinkedBoardIsRewrittenInPlaceForEveryName) {
  const fs::path dir = fresh_folder("hardlink");
  fs::create_directories(dir / "teacher");
  // Being longer than kNew, the old contents would leave a tail behind if the rewrite did not also
  // cut the file to its new length.
  write_bytes(dir / "teacher" / "graduor", kNew + kNew + kOld);  // longer than the new contents
  fs::create_hard_link(dir / "teacher" / "graduor", dir / "graduor");
  const ino_t inode = stat_of(dir / "graduor").st_ino;

  const FileUpdate u = write_new(dir / "graduor");
  ASSERT_TRUE(u.ok) << u.detail;
  EXPECT_TRUE(u.in_place);
  EXPECT_EQ(file_bytes(dir / "graduor"), kNew);
  EXPECT_EQ(file_bytes(dir / "teacher" / "graduor"), kNew) << "the other name does not see the save";
  // Renaming a new file into place would give this name another inode and leave the teacher's name
  // on the old contents, so inode and link count must both stay.
  EXPECT_EQ(stat_of(dir / "graduor").st_ino, inode);
  EXPECT_EQ(stat_of(dir / "graduor").st_nlink, 2u);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"graduor", "teacher"})) << "the copy kept while rewriting stayed";
  fs::remove_all(dir);
}

TEST(DesktopFiles, AFolderThatTakesNoNewFileGetsTheBoardRewrittenInPlace) {
  const struct {
    const char* what;
    mode_t folder_mode;
    bool needs_root;  // the board must belong to another account than the player's
  } cases[] = {
      {"a teacher's folder 755 with the board 666", 0555, false},
      {"a sticky folder 1777 with another account's board 666", 01777, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !running_as_root()) continue;
    const fs::path dir = fresh_folder("folder");
    write_bytes(dir / "graduor", kOld);
    ASSERT_EQ(::chmod((dir / "graduor").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.c_str(), c.folder_mode), 0);
    // Root is not held back by these modes, so the update runs under another account, and its
    // outcome returns packed into a number.
    const Outcome o = from_status(as_other_account([&] { return as_status(write_new(dir / "graduor")); }));
    EXPECT_TRUE(o.ok && o.written) << "fault " << static_cast<int>(o.fault);
    EXPECT_TRUE(o.in_place);
    EXPECT_EQ(file_bytes(dir / "graduor"), kNew);
    EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
    ::chmod(dir.c_str(), 0755);
    fs::remove_all(dir);
  }
}

TEST(DesktopFiles, AWriteProtectedBoardIsLeftAsItIsAndSaysWhy) {
  const fs::path dir = fresh_folder("protected");
  write_bytes(dir / "graduor", kOld);
  ASSERT_EQ(::chmod((dir / "graduor").c_str(), 0444), 0);
  // The folder is open to all, so renaming a new file over the board would be allowed by the
  // system. The refusal has to come from the board's own mode.
  ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
  const Outcome o = from_status(as_other_account([&] { return as_status(write_new(dir / "graduor")); }));
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.fault, FileFault::NoAccess);
  EXPECT_EQ(file_bytes(dir / "graduor"), kOld);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
  fs::remove_all(dir);
}

// A game that holds the board's lock until it is killed.
pid_t hold_lock(const fs::path& board) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    std::error_code ec;
    platform::LockedFile file = platform::LockedFile::open(board, std::chrono::milliseconds(1000), ec);
    const char held = file.locked() ? 'y' : 'n';
    (void)::write(ready[1], &held, 1);
    for (;;) ::pause();
  }
  char held = 0;
  EXPECT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  ::close(ready[0]);
  ::close(ready[1]);
  return child;
}

TEST(DesktopFiles, ALockHeldTooLongLeavesTheBoardUnwrittenAndAKilledHolderFreesIt) {
  const fs::path dir = fresh_folder("lock");
  write_bytes(dir / "graduor", kOld);
  const pid_t holder = hold_lock(dir / "graduor");
  // The holder never lets go by itself, so this wait runs out in full and the update must give up
  // without touching the board.
  const FileUpdate held = write_new(dir / "graduor", std::chrono::milliseconds(200));
  EXPECT_FALSE(held.ok) << "a save was made while another game held the lock";
  EXPECT_EQ(held.fault, FileFault::Busy) << held.detail;
  EXPECT_FALSE(held.written);
  EXPECT_EQ(file_bytes(dir / "graduor"), kOld);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // Waiting for the killed child comes first: once it is reaped its descriptors are closed, and
  // the lock has gone with them.
  EXPECT_TRUE(write_new(dir / "graduor").ok);

  // A game killed while it holds the lock leaves nothing behind that stops the next save.
  const pid_t second = hold_lock(dir / "graduor");  // locks the new file
  ::kill(second, SIGKILL);
  ::waitpid(second, nullptr, 0);
  const FileUpdate freed = write_new(dir / "graduor");
  EXPECT_TRUE(freed.ok) << freed.detail;
  EXPECT_FALSE(freed.lock_missed) << "the lock of a killed game was still held";
  EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
  fs::remove_all(dir);
}

TEST(DesktopFiles, AFullDiskRewritesTheBoardInPlaceOrSaysTheDiskIsFull) {
  if (!running_as_root()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path dir = fresh_folder("full");
  // A file system of 64k can be filled at once and keeps the real disk out of the test.
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  write_bytes(dir / "graduor", kOld);
  {
    // Fill every block that is left.
    const int fd = ::open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(4096, 'x');
    // Whole blocks first, then single bytes until even one is refused, so no partly used block is
    // left either.
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
  }
  // The board's own block takes the new records: the save still lands, in place.
  const FileUpdate existing = write_new(dir / "graduor");
  EXPECT_TRUE(existing.ok) << existing.detail;
  EXPECT_TRUE(existing.in_place);
  EXPECT_EQ(file_bytes(dir / "graduor"), kNew);
  // A board not made yet has no block to use.
  const FileUpdate fresh = write_new(dir / "other");
  EXPECT_FALSE(fresh.ok);
  EXPECT_EQ(fresh.fault, FileFault::NoSpace) << fresh.detail;
  // The failed save must not leave an empty "other" behind either, since creating a name can
  // succeed where writing its contents does not.
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"filler", "graduor"}))
      << "a temporary file was left on the full disk";
  ::umount(dir.c_str());
  // Possible only after the unmount, as a folder in use as a mount point cannot be removed.
  fs::remove_all(dir);
}

TEST(DesktopFiles, AFolderInTheBoardsPlaceOrNoFolderAtAllIsSaidSo) {
  const fs::path dir = fresh_folder("folder-board");
  fs::create_directories(dir / "graduor");
  // A file inside makes sure that the folder is neither emptied nor swapped for a file.
  write_bytes(dir / "graduor" / "inside", "kept");
  const FileUpdate u = write_new(dir / "graduor");
  EXPECT_FALSE(u.ok);
  EXPECT_EQ(u.fault, FileFault::NotAFile);
  EXPECT_EQ(file_bytes(dir / "graduor" / "inside"), "kept");
  EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
  // Here the parent folder is absent, which must be reported with a fault of its own.
  const FileUpdate missing = write_new(dir / "no-such-folder" / "graduor");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.fault, FileFault::NoFolder) << missing.detail;
  fs::remove_all(dir);
}

TEST(ReplaceAtomically, ReplacesTheFileAndLeavesNoTemporary) {
  const fs::path dir = fresh_folder("atomic");
  std::error_code ec;
  // The first call creates the file and the second replaces it, so both starting states are
  // covered.
  ASSERT_TRUE(platform::replace_atomically(dir / "graduor", kOld, ec)) << ec.message();
  ASSERT_TRUE(platform::replace_atomically(dir / "graduor", kNew, ec)) << ec.message();
  EXPECT_EQ(file_bytes(dir / "graduor"), kNew);
  EXPECT_EQ(names_in(dir), std::set<std::string>{"graduor"});
  EXPECT_FALSE(platform::replace_atomically(dir / "no-such-folder" / "graduor", kNew, ec));
  // Failure is told twice, by the result and by the error code, and callers may rely on either.
  EXPECT_TRUE(ec);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morbi::test
