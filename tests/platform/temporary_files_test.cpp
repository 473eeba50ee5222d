// Temporary names and the stale rule, and copies set aside once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/aside_copies.h"
#include "platform/temporary_files.h"
#include "tests/platform/file_cases.h"

#include <sys/stat.h>

namespace morbi::test {
namespace {

namespace fs = std::filesystem;
using platform::TemporaryOwner;

TEST(TemporaryFiles, NamesCarryTheHostTheProcessAndARandomPart) {
  const fs::path a = platform::temporary_name("/x/graduor"), b = platform::temporary_name("/x/graduor");
  EXPECT_NE(a, b) << "two temporary names of one process are the same";
  EXPECT_EQ(a.parent_path(), fs::path("/x"));
  const std::optional<TemporaryOwner> owner = platform::temporary_owner(a.filename().string(), "graduor");
  ASSERT_TRUE(owner) << a;
  EXPECT_EQ(owner->host, platform::this_host_name());
  EXPECT_EQ(owner->pid, ::getpid());
}

TEST(TemporaryFiles, NamesAreReadBackOnlyInTheirOneForm) {
  const struct {
    const char* name;
    std::optional<std::pair<std::string, long>> owner;
  } cases[] = {
      {"graduor.tmp-lab-pc-12-4242-0a1b2c3d", std::pair<std::string, long>{"lab-pc-12", 4242}},
      {"graduor.tmp-4242", std::nullopt},               // no host, so no name this game makes
      {"graduor.tmp-lab-4242-0A1B2C3D", std::nullopt},  // the random part is lower-case hex
      {"graduor.tmp-lab-x-0a1b2c3d", std::nullopt},
      {"graduor.tmp-", std::nullopt},
      {"graduor.tmp-notapid", std::nullopt},
      {"graduor.bad-20261222-120000", std::nullopt},
      {"other.tmp-lab-4242-0a1b2c3d", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<TemporaryOwner> owner = platform::temporary_owner(c.name, "graduor");
    ASSERT_EQ(owner.has_value(), c.owner.has_value());
    if (owner) {
      EXPECT_EQ(owner->host, c.owner->first);
      EXPECT_EQ(owner->pid, c.owner->second);
    }
  }
}

TEST(TemporaryFiles, OnlyOldFilesOfProcessesThatAreGoneAreRemoved) {
  const fs::path dir = fresh_folder("stale");
  const std::string here = platform::this_host_name();
  const long gone = 1L << 30;  // above any process id the kernel hands out
  const long running = ::getppid();
  const auto old = std::chrono::minutes(30), fresh = std::chrono::minutes(1);
  const struct {
    std::string name;
    std::chrono::minutes age;
    bool removed;
  } cases[] = {
      {"graduor.tmp-" + here + "-" + std::to_string(gone) + "-00000001", old, true},
      {"graduor.tmp-" + here + "-" + std::to_string(gone) + "-00000002", fresh, false},
      {"graduor.tmp-" + here + "-" + std::to_string(running) + "-00000003", old, false},
      // Another machine sharing the folder: its process cannot be asked; only age counts.
      {"graduor.tmp-elsewhere-" + std::to_string(running) + "-00000004", fresh, false},
      {"graduor.tmp-elsewhere-" + std::to_string(running) + "-00000005", old, true},
      // A name without a host is none this game makes: it stays, however old.
      {"graduor.tmp-" + std::to_string(gone), old, false},
      {"graduor.tmp-notapid", old, false},
      {"graduor.bad-20261222-120000", old, false},
  };
  for (const auto& c : cases) {
    write_bytes(dir / c.name, "half");
    fs::last_write_time(dir / c.name, fs::file_time_type::clock::now() - c.age);
  }
  platform::remove_stale_temporaries(dir / "graduor");
  for (const auto& c : cases)
    EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name << (c.removed ? " stayed" : " was removed");
  fs::remove_all(dir);
}

TEST(AsideCopies, TheSameBytesAreCopiedOnceAndChangedBytesAgain) {
  const fs::path dir = fresh_folder("aside");
  std::error_code ec;
  auto copy = [&](std::string_view bytes, std::string_view stamp) {
    const auto made = platform::copy_aside(dir / "graduor", "bad", stamp, bytes, true, 0644, ec);
    EXPECT_TRUE(made) << ec.message();
    return made.value_or(platform::AsideCopyMade{});
  };
  const auto first = copy("damaged", "20261222-120000");
  EXPECT_TRUE(first.made);
  EXPECT_EQ(first.path.filename(), "graduor.bad-20261222-120000");
  for (int start = 0; start < 3; ++start) {
    const auto again = copy("damaged", "20261222-120000");
    EXPECT_FALSE(again.made) << "the same damaged file was copied again";
    EXPECT_EQ(again.path, first.path);
  }
  const auto changed = copy("damaged otherwise", "20261222-120000");
  EXPECT_TRUE(changed.made);
  EXPECT_EQ(changed.path.filename(), "graduor.bad-20261222-120000-1");
  // The newest copy holds other bytes now, so the first damage seen again is copied again.
  const auto back = copy("damaged", "20261222-120000");
  EXPECT_TRUE(back.made);
  EXPECT_EQ(back.path.filename(), "graduor.bad-20261222-120000-2");
  EXPECT_EQ(file_bytes(dir / "graduor.bad-20261222-120000-2"), "damaged");
  EXPECT_EQ(names_in(dir).size(), 3u);
  fs::remove_all(dir);
}

// A file moved aside keeps its bytes and its inode under the first free name, and never takes the
// place of a file that has one; a link in the way is not followed.
TEST(AsideCopies, AFileMovedAsideTakesTheFirstFreeNameAndReplacesNothing) {
  const fs::path dir = fresh_folder("moved");
  const fs::path target = dir / "settings.ini";
  write_bytes(dir / "settings.ini.damaged-20261222-120000", "older");
  fs::create_symlink(dir / "elsewhere", dir / "settings.ini.damaged-20261222-120000-1");
  write_bytes(target, "too large");
  struct stat before {};
  ASSERT_EQ(::lstat(target.c_str(), &before), 0);
  std::error_code ec;
  const std::optional<fs::path> moved = platform::move_aside(target, "damaged", "20261222-120000", ec);
  ASSERT_TRUE(moved) << ec.message();
  EXPECT_EQ(moved->filename(), "settings.ini.damaged-20261222-120000-2");
  struct stat after {};
  ASSERT_EQ(::lstat(moved->c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "copied, not moved";
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_EQ(file_bytes(dir / "settings.ini.damaged-20261222-120000"), "older");
  EXPECT_TRUE(fs::is_symlink(dir / "settings.ini.damaged-20261222-120000-1"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere")) << "the move went through a link";
  // Nothing to move: nothing is made, and the reason is given.
  EXPECT_FALSE(platform::move_aside(target, "damaged", "20261222-120000", ec));
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
  EXPECT_EQ(names_in(dir).size(), 3u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morbi::test
