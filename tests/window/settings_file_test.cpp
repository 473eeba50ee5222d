// The window's settings remembered between runs, and what becomes of a damaged file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/sdl/settings_file.h"

namespace morbi {
namespace {
namespace fs = std::filesystem;

// Settings of the window's look alone, the captions as the host key left them (none: never
// pressed).
Settings window_settings(int width, int height, bool fullscreen, Palette palette,
                         std::optional<CaptionChoice> captions = std::nullopt) {
  Settings s;
  // Captions never chosen still need a value here, so Off stands in. captions_chosen is what keeps
  // "never pressed" apart from "switched off" when two Settings are compared.
  s.look = Look{width, height, fullscreen, palette, captions.value_or(CaptionChoice::Off)};
  s.captions_chosen = captions.has_value();
  return s;
}

// Gives each test an empty folder of its own under the system's temporary folder. Tests build
// whatever they need inside dir_, and TearDown removes it with everything in it, so nothing
// planted there outlives the test.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder. Ids are
    // used again in time, hence the removal of leftovers before the folder is made.
    dir_ = fs::temp_directory_path() / ("morbi-settings-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Makes the missing parent folders and replaces earlier content. The stream is a temporary,
  // closed at the end of its statement, so the bytes are in the file when the method returns. A
  // link at the path is followed.
  void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Binary mode keeps line ends and null bytes as they are, so contents can be compared byte for
  // byte. A file that cannot be opened reads as an empty string.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

TEST(Settings, ThePathFollowsTheConfigFolder) {
  // An absolute config folder wins over the home folder. An empty or relative one falls back to
  // .config under home, and with neither there is no path at all.
  EXPECT_EQ(settings_path("/x/conf", "/home/u"), fs::path("/x/conf/morbilantesca/settings.ini"));
  EXPECT_EQ(settings_path("", "/home/u"), fs::path("/home/u/.config/morbilantesca/settings.ini"));
  EXPECT_EQ(settings_path("relative/conf", "/home/u"), fs::path("/home/u/.config/morbilantesca/settings.ini"));
  EXPECT_EQ(settings_path("", ""), fs::path());
}

TEST(Settings, AHandWrittenFileIsRead) {
  std::string problem;
  // Mixes what an editor may leave: a comment, CRLF line ends, indented keys, an equals sign with
  // and without spaces, and a section the parser does not know, which must not count as damage.
  const auto s = parse_settings(
      "# mine\r\n[window]\r\n  width = 1280\r\nheight=960\r\nfullscreen = yes\r\npalette = bright\r\n"
      "captions = en\r\n[later]\r\nwhatever = 1\r\n",
      problem);
  ASSERT_TRUE(s) << problem;
  EXPECT_EQ(*s, (window_settings(1280, 960, true, Palette::Bright, CaptionChoice::English)));
  // Writing and reading back must lose nothing. The third case has no size: 0 by 0 must survive
  // the trip, though a width of 0 beside a height of 480 is damage in DamagedTextIsFound. A failed
  // parse gives an empty optional, which equals no Settings.
  for (const Settings& written : {window_settings(640, 480, false, Palette::Standard, std::nullopt),
                                  window_settings(960, 792, false, Palette::Standard, CaptionChoice::Italian),
                                  window_settings(0, 0, true, Palette::Bright, CaptionChoice::Off)})
    EXPECT_EQ(parse_settings(format_settings(written), problem), written) << format_settings(written);
  EXPECT_EQ(parse_settings(format_settings(Settings{}), problem), Settings{}) << format_settings(Settings{});
  EXPECT_EQ(format_settings(Settings{}).find("captions"), std::string::npos)
      << "captions the host key never chose are remembered";
}

// The sound F10 turned off, and a teacher's [game] section: read, and kept when the file is
// written again at the end.
TEST(Settings, TheSoundAndATeachersGameChoicesAreReadAndKept) {
  std::string problem;
  // The unknown key "later" in a known section is passed over, not reported as damage.
  const auto s =
      parse_settings("[window]\nsound = off\n[game]\ntype-ahead = drop\nboard-reset = never\nlater = 1\n", problem);
  ASSERT_TRUE(s) << problem;
  EXPECT_TRUE(s->look.silenced);
  EXPECT_EQ(s->type_ahead, TypeAhead::Drop);
  EXPECT_EQ(s->ask_board_reset, false);
  EXPECT_EQ(parse_settings(format_settings(*s), problem), s) << format_settings(*s);
  // The opposite values spelled out. They too must come through a second round of writing and
  // reading unchanged.
  const auto on = parse_settings("[window]\nsound = on\n[game]\ntype-ahead = keep\nboard-reset = ask\n", problem);
  ASSERT_TRUE(on) << problem;
  EXPECT_FALSE(on->look.silenced);
  EXPECT_EQ(on->type_ahead, TypeAhead::Keep);
  EXPECT_EQ(on->ask_board_reset, true);
  EXPECT_EQ(parse_settings(format_settings(*on), problem), on) << format_settings(*on);
  // Defaults stay out of the file, so a line for the sound or a [game] section appears only once
  // somebody has chosen.
  const std::string plain = format_settings(Settings{});
  EXPECT_EQ(plain.find("sound"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("[game]"), std::string::npos) << "a teacher's choice nobody made is written";
}

TEST(Settings, DamagedTextIsFound) {
  // Each text must fail as a whole: a width without its height, a zero or overflowing number, an
  // unknown or empty value, a caption language in capitals, an unclosed section, a line without an
  // equals sign. The loop below picks out the entry at index 10 by position, so an entry added
  // before it shifts that index.
  const char* const cases[] = {
      "[window]\nwidth = 0\nheight = 480\n",
      "[window]\nwidth = 640\n",
      "[window]\nwidth = big\nheight = 480\n",
      "[window]\nfullscreen = maybe\n",
      "[window]\npalette = pink\n",
      "[window]\ncaptions = fr\n",
      "[window]\ncaptions =\n",
      "[window]\ncaptions = EN\n",
      "[window\n",
      "[window]\njust some words\n",
      "\x89PNG\r\n\x1a\n\0\0\0",
      "[window]\nwidth = 99999999999\nheight = 1\n",
      "[window]\nsound = mute\n",
      "[game]\ntype-ahead = skip\n",
      "[game]\nboard-reset = no\n",
      "[game]\nboard-reset =\n",
  };
  for (const char* text : cases) {
    std::string problem;
    // Entry 10 ends in three null bytes, where a plain length count would stop at 8. Its length is
    // given as 11 so that the nulls reach the parser too.
    EXPECT_FALSE(
        parse_settings(std::string(text, text == cases[10] ? 11 : std::char_traits<char>::length(text)), problem))
        << text;
    EXPECT_FALSE(problem.empty()) << text;
  }
}

TEST_F(SettingsFile, ADamagedFileGivesOneLineTheDefaultsAndACopy) {
  const fs::path file = dir_ / "morbilantesca" / "settings.ini";
  // The literal is split because E is a hex digit and would be taken into the \x7f escape. The 16
  // bytes are 1 + 3 + 3 + 1 + 7, and the literal's own closing null.
  const std::string damaged(
      "\x7f"
      "ELF\x02\x01\x01\0garbage",
      16);
  write(file, damaged);
  std::ostringstream errors;
  EXPECT_EQ(load_settings(file, errors), Settings{});
  const std::string said = errors.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("damaged"), std::string::npos) << said;
  EXPECT_EQ(read(dir_ / "morbilantesca" / "settings.ini.damaged"), damaged);
  // The same stream goes on collecting, so the count of one line at the end shows that neither
  // this save nor the load after it added a word.
  save_settings(file, window_settings(960, 720, true, Palette::Bright, CaptionChoice::Off), errors);
  EXPECT_EQ(load_settings(file, errors), (window_settings(960, 720, true, Palette::Bright, CaptionChoice::Off)));
  const std::string all = errors.str();
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
}

TEST_F(SettingsFile, NoFileIsTheDefaultsWithoutAWord) {
  std::ostringstream errors;
  EXPECT_EQ(load_settings(dir_ / "none" / "settings.ini", errors), Settings{});
  EXPECT_EQ(errors.str(), "");
}

TEST_F(SettingsFile, AConfigFolderThatIsAFileIsReportedWhenSaving) {
  write(dir_ / "conf", "a file, not a folder");
  // The config folder is given as an absolute path, so it is used and /nowhere is not. The
  // settings' folder would have to be made inside a plain file, which cannot succeed.
  const fs::path file = settings_path((dir_ / "conf").string(), "/nowhere");
  std::ostringstream errors;
  EXPECT_EQ(load_settings(file, errors), Settings{});
  EXPECT_EQ(errors.str(), "");
  save_settings(file, Settings{}, errors);
  const std::string said = errors.str();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("cannot save the settings"), std::string::npos) << said;
  EXPECT_EQ(read(dir_ / "conf"), "a file, not a folder");
}

TEST_F(SettingsFile, AnUnreadableFileIsReportedAndNotTakenForSettings) {
  const fs::path file = dir_ / "settings.ini";
  fs::create_directories(file);  // a folder where the file should be
  std::ostringstream errors;
  EXPECT_EQ(load_settings(file, errors), Settings{});
  EXPECT_NE(errors.str().find("cannot read the settings file"), std::string::npos) << errors.str();
}

TEST_F(SettingsFile, OddFilesInThePlaceOfTheSettingsAreNotReadAndTheDamagedCopyIsNoLinkWrittenThrough) {
  const fs::path file = dir_ / "settings.ini";
  const fs::path other = dir_ / "other";
  // What becomes of the file in the settings' place.
  enum class Then : std::uint8_t {
    Read,      // used as the settings
    SetAside,  // the player's own: renamed aside whole (not copied), the settings saved anew
    Left,      // not the player's own regular file: left as it is, no settings saved over it
  };
  // The lambdas hold file and other by reference and run one per round of the loop, so all the
  // cases share one place. The file just over the limit has 9 + 65536 = 65545 bytes.
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* said;  // "" for no word
    Then then;
    bool remembered;  // the settings in `other` are used
  } cases[] = {
      {"a sparse file of 3 GB",
       [&] {
         write(file, "[window]\n");
         // Growing the file this way normally takes no disk space for the gap. The shift is done
         // in uintmax_t because 3 << 30 = 3221225472 does not fit a 32-bit int.
         fs::resize_file(file, std::uintmax_t{3} << 30);
       },
       "too large", Then::SetAside, false},
      {"a file just over 64 KiB", [&] { write(file, "[window]\n" + std::string(64 * 1024, '#')); }, "too large",
       Then::SetAside, false},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0); }, "not a regular file", Then::Left, false},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "not a regular file", Then::Left, false},
      {"a link to a file of the kernel's that looks regular", [&] { fs::create_symlink("/proc/self/status", file); },
       "not a regular file", Then::Left, false},
      {"another account's file, too large",
       [&] {
         // At 102400 bytes it is over the size limit as well, yet the expected outcome is Left and
         // not SetAside: whose file it is decides before its size does.
         write(file, std::string(100 * 1024, '#'));
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown(file.c_str(), 2102, 2102), 0);
         }
       },
       "", Then::Left, false},
      {"a link of the player's own to their settings", [&] { fs::create_symlink(other, file); }, "", Then::Read, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what).starts_with("another account's") && ::geteuid() != 0) continue;  // root plants it
    // Written afresh for each case. The bright palette is the marker: it shows up in the loaded
    // settings only if they were read through the link to this file.
    write(other, "[window]\npalette = bright\n");
    c.plant();
    struct stat planted {};
    // lstat looks at a link itself and not at its target, so the inode noted here is that of
    // whatever stands in the settings' place.
    ASSERT_EQ(::lstat(file.c_str(), &planted), 0);
    std::ostringstream errors;
    // Starts as false, so the cases that may save pass only if load_settings sets it to true.
    bool save_allowed = false;
    const Settings s = load_settings(file, errors, &save_allowed);
    EXPECT_EQ(s.look.palette == Palette::Bright, c.remembered);
    const std::string said = errors.str();
    if (c.then == Then::Read) EXPECT_EQ(said, "");
    else EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // An empty c.said is found at position 0 of any text, so cases without a phrase of their own
    // pass here.
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir_ / "settings.ini.damaged"));
    EXPECT_EQ(save_allowed, c.then != Then::Left) << said;
    std::vector<fs::path> aside;
    // The name goes on after the dash, so the folder is searched by prefix. The plain
    // settings.ini.damaged, checked just above, is the name used for copies.
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with("settings.ini.damaged-")) aside.push_back(entry.path());
    if (c.then == Then::SetAside) {
      // The same file under a new name, said in the line; its place is free for this run's settings.
      ASSERT_EQ(aside.size(), 1u) << said;
      struct stat moved {};
      ASSERT_EQ(::lstat(aside[0].c_str(), &moved), 0);
      // A rename keeps the inode, while a copy would be a new file with another one.
      EXPECT_EQ(moved.st_ino, planted.st_ino) << "copied, not renamed";
      EXPECT_NE(said.find("set aside as " + aside[0].string()), std::string::npos) << said;
      // symlink_status does not follow links, so even a link to nothing would count as still being
      // there.
      EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
      save_settings(file, Settings{}, errors);
      EXPECT_EQ(read(file), format_settings(Settings{}));
    } else {
      EXPECT_TRUE(aside.empty()) << said;
      struct stat now {};
      ASSERT_EQ(::lstat(file.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, planted.st_ino) << "the file in the settings' place was replaced";
      if (c.then == Then::Left) {
        EXPECT_NE(said.find("the settings are not saved over it"), std::string::npos) << said;
      }
    }
    // The next case counts the files set aside from zero and needs the settings' place empty.
    // Removing a link removes the link alone, so /dev/zero and the others stay.
    for (const fs::path& p : aside) fs::remove(p);
    fs::remove(file);
  }
  // A damaged file whose copy's name is a link: the link is replaced, what it names is kept.
  write(file, "width\n");
  write(other, "kept");
  // The text "width" without a value is damaged but small, so it is copied to this fixed name and
  // not renamed aside.
  fs::create_symlink(other, dir_ / "settings.ini.damaged");
  std::ostringstream errors;
  EXPECT_EQ(load_settings(file, errors), Settings{});
  EXPECT_EQ(read(other), "kept") << "the copy was written through the link";
  EXPECT_FALSE(fs::is_symlink(dir_ / "settings.ini.damaged"));
  EXPECT_EQ(read(dir_ / "settings.ini.damaged"), "width\n");
}

}  // namespace
}  // namespace morbi
