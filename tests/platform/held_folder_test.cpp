// The board's folder is held open from the moment it is checked until the board is written:
// another account that owns a folder on the way and swaps the board's folder for one of its own
// (or for a link to one) while the game works gets nothing written in its place. The swap is
// made from inside the game's own change of the board, the moment between its check and its
// write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "hosts/desktop/desktop_files.h"
#include "hosts/desktop/folder_files.h"
#include "platform/aside_copies.h"
#include "platform/files.h"
#include "platform/folder_handle.h"
#include "platform/locked_replace.h"
#include "platform/temporary_files.h"
#include "tests/platform/file_cases.h"

namespace morbi::test {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "\"Old\",1\r\n";
const std::string kNew = "\"New\",2\r\n\"Two\",1\r\n";
const std::string kTrap = "the other account's own file\n";

// A folder `mid` that the other account owns (as a student owns a folder of their own on the
// way to a board), holding the board's folder `class` and the other account's `trap` folder
// with a file named like the board and a stale-looking temporary file of the board's.
struct SwapScene {
  fs::path root = fresh_folder("held");
  fs::path mid = root / "mid";
  fs::path board_dir = mid / "class";
  fs::path moved = mid / "moved";
  fs::path trap = mid / "trap";
  fs::path board = board_dir / "graduor";
  std::string stale_temp = "graduor.tmp-" + platform::this_host_name() + "-999999999-0badcafe";

  explicit SwapScene(bool board_exists) {
    fs::create_directories(board_dir);
    if (board_exists) write_bytes(board, kOld);
    if (running_as_root()) {
      EXPECT_EQ(::chown(mid.c_str(), kOtherUid, kOtherGid), 0);
      EXPECT_EQ(::chown(board_dir.c_str(), kOtherUid, kOtherGid), 0);
    }
    const int made = as_other_account([&] {
      if (::mkdir(trap.c_str(), 0755) != 0) return 1;
      write_bytes(trap / "graduor", kTrap);
      write_bytes(trap / stale_temp, kTrap);
      const struct utimbuf long_ago { 1000000000, 1000000000 };
      return ::utime((trap / stale_temp).c_str(), &long_ago) == 0 ? 0 : 2;
    });
    EXPECT_EQ(made, 0);
  }
  ~SwapScene() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The other account moves the checked folder away and puts its own at the name: the trap
  // folder itself (a rename) or a link to it.
  void swap(bool as_link) const {
    const int swapped = as_other_account([&] {
      if (::rename(board_dir.c_str(), moved.c_str()) != 0) return 1;
      if (as_link) return ::symlink(trap.c_str(), board_dir.c_str()) == 0 ? 0 : 2;
      return ::rename(trap.c_str(), board_dir.c_str()) == 0 ? 0 : 3;
    });
    ASSERT_EQ(swapped, 0);
  }

  // Where the other account's folder stands after the swap.
  fs::path trap_now(bool as_link) const { return as_link ? trap : board_dir; }

  void expect_trap_untouched(bool as_link) const {
    const fs::path at = trap_now(as_link);
    EXPECT_EQ(names_in(at), (std::set<std::string>{"graduor", stale_temp}));
    EXPECT_EQ(file_bytes(at / "graduor"), kTrap);
    EXPECT_EQ(file_bytes(at / stale_temp), kTrap);
  }
};

// The game's update, a whole save, with the other account's swap between its read and its write.
TEST(HeldFolder, ASaveLandsInTheFolderThatWasChecked) {
  const struct {
    const char* what;
    bool board_exists;
    bool copy_aside;
    bool as_link;
  } cases[] = {
      {"replaced, folder swapped", true, false, false},
      {"replaced, link swapped in", true, false, true},
      {"copied aside and replaced, folder swapped", true, true, false},
      {"copied aside and replaced, link swapped in", true, true, true},
      {"created, folder swapped", false, false, false},
      {"created, link swapped in", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SwapScene scene(c.board_exists);
    const FileUpdate update = update_desktop_file(scene.board, [&](const std::optional<std::string>& current) {
      EXPECT_EQ(current.has_value(), c.board_exists);
      scene.swap(c.as_link);
      FileChange change{kNew, std::nullopt};
      if (c.copy_aside) change.copy = AsideCopy{"bad", "20261225-120000", false};
      return change;
    });
    EXPECT_TRUE(update.ok) << update.detail;
    EXPECT_TRUE(update.written);
    EXPECT_EQ(file_bytes(scene.moved / "graduor"), kNew);
    std::set<std::string> expected{"graduor"};
    if (c.copy_aside) {
      expected.insert("graduor.bad-20261225-120000");
      EXPECT_EQ(file_bytes(scene.moved / "graduor.bad-20261225-120000"), kOld);
    }
    EXPECT_EQ(names_in(scene.moved), expected);
    scene.expect_trap_untouched(c.as_link);
  }
}

// The same, one step at a time through the platform's own pieces: the folder is held open by
// the checked walk, the other account swaps it, then each step names the held folder.
TEST(HeldFolder, EveryStepThroughTheHandleStaysInTheCheckedFolder) {
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "link swapped in" : "folder swapped");
    const SwapScene scene(true);
    std::error_code ec;
    const std::optional<platform::FolderHandle> held = platform::open_folder_checked(scene.board_dir, ec);
    ASSERT_TRUE(held) << ec.message();
    // A stale temporary of the board's own, left by a stopped save in the checked folder.
    write_bytes(scene.board_dir / scene.stale_temp, kOld);
    const struct utimbuf long_ago { 1000000000, 1000000000 };
    ASSERT_EQ(::utime((scene.board_dir / scene.stale_temp).c_str(), &long_ago), 0);
    scene.swap(as_link);

    platform::remove_stale_temporaries(*held, "graduor");
    ASSERT_TRUE(platform::copy_aside(*held, "graduor", "before-reset", "20261225-120000", kOld, false, 0600, ec))
        << ec.message();
    // The copy just made is found again (and read) in the held folder: none is made twice.
    const std::optional<platform::AsideCopyMade> again =
        platform::copy_aside(*held, "graduor", "before-reset", "20261225-120001", kOld, true, 0600, ec);
    ASSERT_TRUE(again) << ec.message();
    EXPECT_FALSE(again->made);
    EXPECT_EQ(again->path, scene.board_dir / "graduor.before-reset-20261225-120000");
    ASSERT_TRUE(platform::create_new(*held, "graduor.unsaved-20261225-120000", kNew, 0600, ec)) << ec.message();
    ASSERT_TRUE(platform::replace_atomically(*held, "graduor", kNew, ec)) << ec.message();
    ASSERT_TRUE(platform::move_aside(*held, "graduor.unsaved-20261225-120000", "taken", "x", ec)) << ec.message();

    EXPECT_EQ(names_in(scene.moved), (std::set<std::string>{"graduor", "graduor.before-reset-20261225-120000",
                                                            "graduor.unsaved-20261225-120000.taken-x"}));
    EXPECT_EQ(file_bytes(scene.moved / "graduor"), kNew);
    EXPECT_EQ(file_bytes(scene.moved / "graduor.before-reset-20261225-120000"), kOld);
    scene.expect_trap_untouched(as_link);
  }
}

// What the walk holds, and what it refuses to hold, named as the caller named it unless a link
// led elsewhere.
TEST(HeldFolder, TheWalkHoldsAFolderOrSaysWhyNot) {
  const fs::path root = fresh_folder("hold");
  fs::create_directories(root / "real" / "inner");
  write_bytes(root / "real" / "graduor", kOld);
  ASSERT_EQ(::symlink((root / "real").c_str(), (root / "to-real").c_str()), 0);
  ASSERT_EQ(::symlink((root / "real/").c_str(), (root / "to-real-slash").c_str()), 0);
  const struct {
    const char* what;
    fs::path path;
    std::optional<fs::path> held_as;  // none: refused with `error`
    std::errc error;
  } cases[] = {
      {"a folder", root / "real", root / "real", {}},
      {"a folder with a trailing slash", root / "real" / "", root / "real" / "", {}},
      {"a folder through '..'", root / "real" / "inner" / "..", root / "real" / "inner" / "..", {}},
      {"this account's link", root / "to-real", root / "real", {}},
      {"this account's link ending in '/'", root / "to-real-slash", root / "real", {}},
      {"a file", root / "real" / "graduor", std::nullopt, std::errc::not_a_directory},
      {"nothing", root / "none", std::nullopt, std::errc::no_such_file_or_directory},
      {"inside nothing", root / "none" / "inner", std::nullopt, std::errc::no_such_file_or_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    const std::optional<platform::FolderHandle> held = platform::open_folder_checked(c.path, ec);
    if (!c.held_as) {
      EXPECT_FALSE(held);
      EXPECT_EQ(ec, c.error) << ec.message();
      continue;
    }
    ASSERT_TRUE(held) << ec.message();
    EXPECT_EQ(held->path(), *c.held_as);
    // The handle is the folder itself: its board is read through it.
    EXPECT_EQ(platform::read_checked_in(*held, "graduor", platform::OpenRules{}, ec), kOld) << ec.message();
  }
  // One name of the held folder, never a path past it.
  std::error_code ec;
  const std::optional<platform::FolderHandle> held = platform::open_folder_checked(root, ec);
  ASSERT_TRUE(held) << ec.message();
  EXPECT_FALSE(platform::read_checked_in(*held, "real/graduor", platform::OpenRules{}, ec));
  EXPECT_EQ(platform::refusal_of(ec), platform::FileRefusal::NotAFile);
  fs::remove_all(root);
}

// A folder reached through a link of another account is refused when it is first held, as a
// board is: the handle never starts in a place the other account chose.
TEST(HeldFolder, AFolderBehindAnotherAccountsLinkIsNotHeld) {
  if (!running_as_root()) GTEST_SKIP() << "needs a second account";
  const SwapScene scene(true);
  scene.swap(true);
  std::error_code ec;
  EXPECT_FALSE(platform::open_folder_checked(scene.board_dir, ec));
  EXPECT_EQ(platform::refusal_of(ec), platform::FileRefusal::UnsafeLink) << ec.message();
}

}  // namespace
}  // namespace morbi::test
