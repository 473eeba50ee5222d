// Where the game looks for its pictures and keeps the leaderboard.
#include "platform/file_places.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace morbi {
namespace {

namespace fs = std::filesystem;

// Lays out five empty folders under one root and points the inputs at them, so nothing depends on
// the real home or current folder. A test adds files or changes in_ first and then calls
// game_file_places, which reads both.
class FilePlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together let the tests run side by side without sharing a root.
    root_ = fs::temp_directory_path() / ("morbi-places-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    for (const char* d : {"cwd", "bin", "share", "xdg", "home"}) fs::create_directories(root_ / d);
    in_.board_file = "graduor";
    in_.marker_picture = "tavorin";
    in_.current_dir = root_ / "cwd";
    in_.executable_dir = root_ / "bin";
    in_.share_dir = root_ / "share";
    in_.xdg_data_home = (root_ / "xdg").string();
    in_.home = (root_ / "home").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  // The stream is a temporary, so the file is written and closed when the statement ends and the
  // next call can find it.
  static void touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

  fs::path root_;
  platform::PlaceInputs in_;
};

TEST_F(FilePlacesTest, PicturesAreLookedForInCurrentThenExecutableThenShareFolder) {
  const platform::FilePlaces places = platform::game_file_places(in_);
  ASSERT_EQ(places.picture_dirs.size(), 3u);
  EXPECT_EQ(places.picture_dirs[0], in_.current_dir);
  EXPECT_EQ(places.picture_dirs[1], in_.executable_dir);
  EXPECT_EQ(places.picture_dirs[2], in_.share_dir);
}

TEST_F(FilePlacesTest, PortableFolderKeepsTheLeaderboardInTheCurrentFolder) {
  for (const char* marker : {"graduor", "tavorin"}) {
    SCOPED_TRACE(marker);
    // Both markers go before one is made; otherwise the graduor of the first pass would still be
    // there in the second and tavorin would prove nothing.
    fs::remove(in_.current_dir / "graduor");
    fs::remove(in_.current_dir / "tavorin");
    touch(in_.current_dir / marker);
    EXPECT_EQ(platform::game_file_places(in_).data_dir, in_.current_dir);
    EXPECT_FALSE(fs::exists(root_ / "xdg" / "morbilantesca"));
  }
}

TEST_F(FilePlacesTest, OtherwiseTheUserDataFolderIsCreatedFromTheShippedLeaderboard) {
  // The current folder holds no marker here, which is what sends the leaderboard to the user's
  // data folder.
  touch(in_.share_dir / "graduor", "shipped");
  const platform::FilePlaces places = platform::game_file_places(in_);
  EXPECT_EQ(places.data_dir, root_ / "xdg" / "morbilantesca");
  std::ifstream copy(places.data_dir / "graduor");
  std::string text;
  std::getline(copy, text);
  EXPECT_EQ(text, "shipped");
}

TEST_F(FilePlacesTest, AnExistingUserLeaderboardIsNeverReplaced) {
  touch(in_.share_dir / "graduor", "shipped");
  // The folder has to exist first, since opening a file for writing creates no folders.
  fs::create_directories(root_ / "xdg" / "morbilantesca");
  touch(root_ / "xdg" / "morbilantesca" / "graduor", "mine");
  const platform::FilePlaces places = platform::game_file_places(in_);
  std::ifstream kept(places.data_dir / "graduor");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "mine");
}

TEST_F(FilePlacesTest, WithoutXdgDataHomeTheDefaultIsUnderHome) {
  // An empty string, not a missing value, means that the variable gives no folder.
  in_.xdg_data_home.clear();
  EXPECT_EQ(platform::game_file_places(in_).data_dir, root_ / "home" / ".local" / "share" / "morbilantesca");
}

}  // namespace
}  // namespace morbi
