// The window's look from run to run: the run's choices over the remembered ones as it opens,
// the player's changes remembered at the end, the run's own choices never.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/sdl/look_keeper.h"

namespace morbi {
namespace {
namespace fs = std::filesystem;

// The saved file must begin with exactly this line, since the tests compare the whole file byte
// for byte.
const std::string kHead = "# MORBILANTESCA remembers the window here; it rewrites this file when it ends.\n";

// Gives each test an empty directory named after the process, so that test processes running side
// by side do not share a settings file. Tests in one process reuse the name, which is why it is
// emptied before as well as after.
class LookKeeping : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("morbi-look-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Reads the bytes as they are, without translating line ends. A file that cannot be opened gives
  // an empty string, which then fails the comparison with kHead.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

// Each case plays one run: settings are read, the run's choices laid over them, the window opened,
// the player leaves it in some state, and the file is written again. A value the player did not
// change keeps its remembered setting, even if the run showed another. With standard remembered
// and a run in bright, leaving in bright saves standard.
TEST_F(LookKeeping, TheRunsChoicesOpenTheWindowAndOnlyThePlayersChangesAreRemembered) {
  using C = CaptionChoice;
  // Sets the palette alone; the other choices stay unset and so come from the file, the locale or
  // the defaults.
  const auto palette = [](Palette p) { return LookOverrides{.palette = p}; };
  const struct {
    const char* what;
    // An empty text means that no file is made, not that an empty one is.
    std::string remembered;  // the settings file's text ("" for none)
    LookOverrides run;
    // Decides the captions only when neither the run nor the file does: "it" gives Italian, "en"
    // and "C" give English. With "captions = it" remembered, "en_GB" still opens in Italian.
    const char* locale;
    // A size of 0 x 0 means that none was remembered or asked for. Scale 3 asks for 960 x 720, and
    // the 48 rows of the bar grow by the same 960 / 640 to 72, which makes 792.
    Look opening;  // as the window is asked to open
    // May differ from the size asked for. If 3000 x 2000 was remembered and the desktop gave 1232
    // x 976, the smaller size is saved. A size the desktop chose for 0 x 0 is not saved unless the
    // player changes it.
    Look opened;   // as the desktop opened it
    // Compared with the opened look to find the player's changes. A window left at 700 x 400 with
    // captions on is saved as 700 x 528, because the least height is 480 for the screen and 48 for
    // the bar.
    Look left;     // as the player leaves it
    // Full screen and palette are written in each case, but a size or captions line appears only
    // if it was remembered or the player changed it. Captions taken from the locale alone leave no
    // line, so a later run can follow another locale.
    std::string saved;
  } cases[] = {
      {"the command line over the remembered, and not remembered itself",
       "[window]\nwidth = 1280\nheight = 960\nfullscreen = no\npalette = standard\ncaptions = en\n",
       {.fullscreen = true, .palette = Palette::Bright, .captions = C::Off},
       "it_IT.UTF-8",
       {1280, 960, true, Palette::Bright, C::Off, false},
       {1280, 960, true, Palette::Bright, C::Off, false},
       {1280, 960, true, Palette::Bright, C::Off, false},
       "[window]\nwidth = 1280\nheight = 960\nfullscreen = no\npalette = standard\ncaptions = en\n"},
      {"--scale 3 with the locale's captions: 960 x 720 and the bar below, the remembered size kept",
       "[window]\nwidth = 1280\nheight = 960\n",
       {.scale = 3},
       "en_US.UTF-8",
       {960, 792, false, Palette::Standard, C::English, false},
       {960, 792, false, Palette::Standard, C::English, false},
       {960, 792, false, Palette::Standard, C::English, false},
       "[window]\nwidth = 1280\nheight = 960\nfullscreen = no\npalette = standard\n"},
      {"F11, F12, F1 and F10 remembered",
       "[window]\nwidth = 960\nheight = 720\npalette = standard\n",
       {},
       "C",
       {960, 720, false, Palette::Standard, C::English, false},
       {960, 720, false, Palette::Standard, C::English, false},
       {960, 720, true, Palette::Bright, C::Off, true},
       "[window]\nwidth = 960\nheight = 720\nfullscreen = yes\npalette = bright\ncaptions = off\nsound = off\n"},
      {"--palette bright switched twice with F12: still the command line's, not remembered",
       "[window]\npalette = standard\ncaptions = it\n",
       palette(Palette::Bright),
       "en_GB",
       {0, 0, false, Palette::Bright, C::Italian, false},
       {960, 792, false, Palette::Bright, C::Italian, false},
       {960, 792, false, Palette::Bright, C::Italian, false},
       "[window]\nfullscreen = no\npalette = standard\ncaptions = it\n"},
      {"F12 over --palette bright: the player's standard is remembered",
       "[window]\npalette = bright\n",
       palette(Palette::Bright),
       "it",
       {0, 0, false, Palette::Bright, C::Italian, false},
       {960, 792, false, Palette::Bright, C::Italian, false},
       {960, 792, false, Palette::Standard, C::Italian, false},
       "[window]\nfullscreen = no\npalette = standard\n"},
      {"a remembered window too large for the desktop: the size it opened at is kept",
       "[window]\nwidth = 3000\nheight = 2000\ncaptions = off\n",
       {},
       "it",
       {3000, 2000, false, Palette::Standard, C::Off, false},
       {1232, 976, false, Palette::Standard, C::Off, false},
       {1232, 976, false, Palette::Standard, C::Off, false},
       "[window]\nwidth = 1232\nheight = 976\nfullscreen = no\npalette = standard\ncaptions = off\n"},
      {"a remembered window too small is raised to the screen's columns and the bar",
       "[window]\nwidth = 100\nheight = 100\n",
       {},
       "en",
       {640, 528, false, Palette::Standard, C::English, false},
       {640, 528, false, Palette::Standard, C::English, false},
       {640, 528, false, Palette::Standard, C::English, false},
       "[window]\nwidth = 640\nheight = 528\nfullscreen = no\npalette = standard\n"},
      {"a window the player made small is remembered raised, --fullscreen is not",
       "",
       {.fullscreen = true},
       "en",
       {0, 0, true, Palette::Standard, C::English, false},
       {960, 792, true, Palette::Standard, C::English, false},
       {700, 400, true, Palette::Standard, C::English, false},
       "[window]\nwidth = 700\nheight = 528\nfullscreen = no\npalette = standard\n"},
      {"--window over a remembered full screen, F11 back to it",
       "[window]\nfullscreen = yes\n",
       {.fullscreen = false},
       "en",
       {0, 0, false, Palette::Standard, C::English, false},
       {960, 792, false, Palette::Standard, C::English, false},
       {960, 792, true, Palette::Standard, C::English, false},
       "[window]\nfullscreen = yes\npalette = standard\n"},
  };
  const fs::path file = dir_ / "settings.ini";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, so the file saved by the case before has to go, or a case that
    // remembers nothing would read it.
    fs::remove(file);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the keeper reads it.
    if (!c.remembered.empty()) std::ofstream(file, std::ios::binary) << c.remembered;
    std::ostringstream errors;
    LookKeeper keeper(file, errors);
    // The order is that of a real run: opening settles what to ask for, opened records what the
    // desktop gave, and save measures the player's changes against that.
    EXPECT_EQ(keeper.opening(c.run, c.locale), c.opening);
    keeper.opened(c.run, c.opened);
    keeper.save(c.left);
    EXPECT_EQ(read(file), kHead + c.saved);
    EXPECT_EQ(errors.str(), "");
  }
}

// The run's start choices over a teacher's: the file's [game] section is read and kept as it is.
TEST_F(LookKeeping, ATeachersGameChoicesAreReadAndKept) {
  const fs::path file = dir_ / "settings.ini";
  std::ofstream(file, std::ios::binary) << "[game]\ntype-ahead = drop\nboard-reset = never\n";
  std::ostringstream errors;
  LookKeeper keeper(file, errors);
  // The game's choices can be asked for before opening is called.
  EXPECT_EQ(keeper.type_ahead(), TypeAhead::Drop);
  EXPECT_EQ(keeper.ask_board_reset(), false);
  const Look look = keeper.opening({}, "it");
  keeper.opened({}, look);
  // The look is left just as it opened, so the window section holds only full screen and palette:
  // the locale's Italian captions are not written. The game section follows it unchanged.
  keeper.save(look);
  EXPECT_EQ(read(file), kHead +
                            "[window]\nfullscreen = no\npalette = standard\n[game]\ntype-ahead = drop\n"
                            "board-reset = never\n");
}

// What is in the settings' place and is no file of the player's is never saved over.
TEST_F(LookKeeping, NothingIsSavedOverAPipeInTheSettingsPlace) {
  const fs::path file = dir_ / "settings.ini";
  // Opening a pipe to read normally waits until someone opens it to write. Nobody does here, so a
  // keeper that opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  std::ostringstream errors;
  LookKeeper keeper(file, errors);
  // The run's own choices still apply when there are no settings to read.
  const Look look = keeper.opening({.palette = Palette::Bright}, "it");
  EXPECT_EQ(look.palette, Palette::Bright);
  keeper.opened({}, look);
  // The palette goes from bright to standard, so there is a player's change that would be saved if
  // the place held a file.
  keeper.save(Look{960, 720, true, Palette::Standard, CaptionChoice::Off, true});
  struct stat st {};
  // lstat looks at the entry itself and follows no link, so a link put in the pipe's place would
  // not pass for the pipe.
  ASSERT_EQ(::lstat(file.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
  const std::string said = errors.str();
  // The keeper speaks once for the whole run, although reading and saving both meet the pipe.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace morbi
