// The replay runner as scripts and continuous integration call it: its exit status and outputs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/rig.h"

namespace morbi {
namespace {
namespace fs = std::filesystem;

// Runs the built replay program through the shell. Each test gets a game folder that holds just
// the shipped leaderboard; the key script, the outputs and the captured error text lie beside it,
// so they never mix with the game's own files.
class ReplayRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path() / ("morbi-replay-" + std::to_string(::getpid()));
    // The name holds the process id but not the test, so tests of one process use the same folder
    // in turn and each must start by clearing it.
    fs::remove_all(base_);
    fs::create_directories(base_ / "game");
    fs::copy_file(test::asset_dir() / "graduor", base_ / "game" / "graduor");
  }
  void TearDown() override { fs::remove_all(base_); }

  // Every call writes the same keys.txt, so a later call replaces the text behind a path returned
  // earlier.
  fs::path write_keys(const std::string& text) {
    const fs::path path = base_ / "keys.txt";
    std::ofstream(path) << text;
    return path;
  }

  // Runs the built runner with the arguments; returns its exit status.
  int run(const std::string& arguments) {
    // A runner that waits for ever is stopped, and fails the test.
    const std::string command = std::string("timeout -k 5 60 '") + MORBI_BIN_DIR + "/morbilantesca-replay' " +
                                arguments + " 2>'" + (base_ / "stderr.txt").string() + "'";
    // When the minute is up, timeout itself exits with 124, which no test expects; if the program
    // ignores the first signal, it is killed five seconds later. A shell that did not exit
    // normally gives -1.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Each run starts stderr.txt afresh, so this is the text of the last run only and must be read
  // before the next one.
  std::string stderr_text() {
    std::ifstream in(base_ / "stderr.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Paths stand in single quotes for the shell, but the clock goes in bare. That lets a case pass
  // two quote characters as the clock, which the shell turns into an empty argument.
  std::string standard(const fs::path& keys, const std::string& clock = "10:20:30") {
    return "--keys '" + keys.string() + "' --clock " + clock + " --dir '" + (base_ / "game").string() + "' --out '" +
           (base_ / "out").string() + "'";
  }

  fs::path base_;
};

TEST_F(ReplayRunner, BadArgumentsExitWithTwoAndAUsage) {
  const fs::path keys = write_keys("<Enter>\n");
  const std::string dir = " --dir '" + (base_ / "game").string() + "'";
  const std::string out = " --out '" + (base_ / "out").string() + "'";
  const std::string bad_key_script = (write_keys("a <Nothing>"), standard(base_ / "keys.txt"));
  const fs::path pipe = base_ / "keys.fifo";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const fs::path large = base_ / "keys.large";
  // 1u << 20 is 1,048,576 bytes, or 1 MiB, so this file is a single byte over the cap.
  std::ofstream(large) << std::string((1u << 20) + 1, ' ');
  // Each pair holds the arguments and a text that the error output must contain. The third case
  // needs its --snapshot: without --out alone the runner is content, as the last test shows, but a
  // snapshot has to have a folder to go to.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--clock 10:20:30" + dir + out, "--keys"},
      {"--keys '" + keys.string() + "' --clock 10:20:30" + out, "--dir"},
      {"--keys '" + keys.string() + "' --clock 10:20:30" + dir + " --snapshot 1", "--out"},
      {standard(keys, "24:00:00"), "24:00:00"},
      {standard(keys, "1:20:30"), "1:20:30"},
      {standard(keys, "10:60:00"), "10:60:00"},
      {standard(base_ / "no-such-keys"), "no-such-keys"},
      {standard(keys) + " --speed 2", "--speed"},
      {standard(keys, "25:00:00"), "25:00:00"},
      {standard(keys, "''"), "--clock ''"},
      // The window's options, which choose nothing here, are unknown to the runner.
      {standard(keys) + " --scale 2", "unknown option '--scale'"},
      {standard(keys) + " --scale=0", "unknown option '--scale=0'"},
      {standard(keys) + " --fullscreen", "unknown option '--fullscreen'"},
      {standard(keys) + " --window", "unknown option '--window'"},
      {standard(keys) + " --mute", "unknown option '--mute'"},
      {standard(keys) + " --captions en", "unknown option '--captions'"},
      {standard(keys) + " --lang it", "unknown option '--lang'"},
      {standard(keys) + " --type-ahead drop", "unknown option '--type-ahead'"},
      {standard(keys) + " --palette pink", "--palette 'pink'"},
      {standard(keys) + " --lesson=yes", "--lesson"},
      {bad_key_script, "<Nothing>"},
      // A device that never ends, a pipe no one writes, the kernel's log that waits for news:
      // none is a file, none is read (nor waited on); a file over the cap is not read either.
      {standard("/dev/zero"), "cannot read the key script '/dev/zero' (not a regular file)"},
      {standard(pipe), "cannot read the key script '" + pipe.string() + "' (not a regular file)"},
      {standard("/proc/kmsg"), "cannot read the key script '/proc/kmsg' ("},
      {standard(large), "'" + large.string() + "' is larger than 1 MiB"},
  };
  // The checks do not stop the loop, so one run of the test shows every case that fails.
  for (const auto& [arguments, named] : cases) {
    EXPECT_EQ(run(arguments), 2) << arguments;
    const std::string err = stderr_text();
    EXPECT_NE(err.find(named), std::string::npos) << arguments << "\n" << err;
    EXPECT_NE(err.find("usage:"), std::string::npos) << err;
  }
}

TEST_F(ReplayRunner, HelpAndVersionGoToStandardOutputAndEndWithZero) {
  const std::string out = (base_ / "stdout.txt").string();
  // The redirection travels inside the arguments; run() itself redirects only the error output.
  EXPECT_EQ(run("--help >'" + out + "'"), 0);
  std::ifstream help_in(out);
  const std::string help(std::istreambuf_iterator<char>(help_in), {});
  for (const char* option :
       {"usage:", "--keys FILE", "--snapshot", "--lesson", "--palette standard|bright", "-V, --version"})
    EXPECT_NE(help.find(option), std::string::npos) << option << "\n" << help;
  // These belong to the window, so the help must not list what the runner would refuse.
  for (const char* refused : {"--scale", "--fullscreen", "--window", "--mute", "--captions", "--lang", "--type-ahead"})
    EXPECT_EQ(help.find(refused), std::string::npos) << refused << " is offered\n" << help;
  EXPECT_EQ(run("-V >'" + out + "'"), 0);
  std::ifstream version_in(out);
  // The whole output is compared, so anything printed besides the name, the version and one line
  // end fails the test.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(version_in), {}),
            std::string("morbilantesca-replay ") + MORBI_PROJECT_VERSION + "\n");
}

TEST_F(ReplayRunner, TheGamesOptionsChooseTheStartAndTheColours) {
  // With no keys the run ends at its first wait with status 3, having written that screen as frame
  // 0001, which is all the comparisons below need.
  const fs::path keys = write_keys("");
  const auto file = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The lesson's cover is the first wait, with no march before it; the bright palette changes
  // the picture and nothing else.
  const std::string lesson = " --lesson --no-march";
  // An assertion that stops the test, because the files read next exist only if this run got as
  // far as its first wait.
  ASSERT_EQ(run(standard(keys) + lesson), 3) << stderr_text();
  const std::string standard_png = file(base_ / "out" / "0001.png");
  const std::string standard_txt = file(base_ / "out" / "0001.txt");
  EXPECT_EQ(file(base_ / "out" / "tones.txt"), "") << "a note of the march was played";
  // The first picture is already held in memory. Clearing the folder means that a run which wrote
  // nothing cannot pass by leaving the earlier frame in place.
  fs::remove_all(base_ / "out");
  ASSERT_EQ(run(standard(keys) + lesson + " --palette bright"), 3) << stderr_text();
  EXPECT_NE(file(base_ / "out" / "0001.png"), standard_png);
  EXPECT_EQ(file(base_ / "out" / "0001.txt"), standard_txt);
  fs::remove_all(base_ / "out");
  // Both palettes are given, bright first, so a picture equal to the first run's shows that the
  // later option decides.
  ASSERT_EQ(run(standard(keys) + lesson + " --palette bright --palette standard"), 3) << stderr_text();
  EXPECT_EQ(file(base_ / "out" / "0001.png"), standard_png) << "the last --palette did not win";
}

TEST_F(ReplayRunner, ScriptRunningOutExitsWithThreeAfterWritingTheFrame) {
  const fs::path keys = write_keys("");
  EXPECT_EQ(run(standard(keys)), 3) << stderr_text();
  EXPECT_TRUE(fs::exists(base_ / "out" / "0001.png"));
  EXPECT_TRUE(fs::exists(base_ / "out" / "0001.txt"));
  std::ifstream caption(base_ / "out" / "0001.caption.txt");
  std::string kind;
  // Only the first line of the caption is compared; it names the kind of wait and the screen.
  std::getline(caption, kind);
  EXPECT_EQ(kind, "kind: key-pause screen=invitation") << "no caption beside the frame";
  EXPECT_TRUE(fs::exists(base_ / "out" / "tones.txt"));
}

// A replay run for the game's own files writes no pictures, text dumps or tone log.
TEST_F(ReplayRunner, WithoutOutWritesNothingButTheGamesFiles) {
  const fs::path keys = write_keys("");
  // The arguments are spelled out here because standard() would add --out.
  EXPECT_EQ(run("--keys '" + keys.string() + "' --clock 10:20:30 --dir '" + (base_ / "game").string() + "'"), 3)
      << stderr_text();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base_ / "game")) names.push_back(entry.path().filename().string());
  // Comparing the whole list catches any extra file in the game folder, and a leaderboard that has
  // gone missing.
  EXPECT_EQ(names, std::vector<std::string>{"graduor"});
  EXPECT_FALSE(fs::exists(base_ / "out"));
}

}  // namespace
}  // namespace morbi
