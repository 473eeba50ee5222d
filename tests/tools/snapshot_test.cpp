// Screens without a pause of their own (the podium) are caught by snapshots at given times.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "hosts/script/script_host.h"

namespace morbi {
namespace {

TEST(ScriptSnapshots, TheScreenIsWrittenWhenAWaitForTimeSpansASnapshotMoment) {
  const auto out = std::filesystem::temp_directory_path() / ("morbi-snapshot-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(out);
  std::filesystem::create_directories(out);
  ScriptOptions options;
  options.out_dir = out;
  options.snapshots_s = {0.5, 2.0};
  ScriptHost host(options);
  Adapter screen;
  KeyBuffer keys;

  host.wait(screen, keys, 0.4, WaitReason::Time);
  EXPECT_FALSE(std::filesystem::exists(out / "at-0000.50.png")) << "written before its moment";
  host.wait(screen, keys, 1.0, WaitReason::Time);
  // The name carries the moment asked for, 0.50, and not 1.4, where the wait ends.
  EXPECT_TRUE(std::filesystem::exists(out / "at-0000.50.png"));
  EXPECT_TRUE(std::filesystem::exists(out / "at-0000.50.txt"));
  EXPECT_FALSE(std::filesystem::exists(out / "at-0002.00.png"));
  host.wait(screen, keys, 5.0, WaitReason::Time);
  EXPECT_TRUE(std::filesystem::exists(out / "at-0002.00.png"));
  std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace morbi
