// Start-up: the seed from the clock, the title page left on screen, and missing picture files.
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/program.h"
#include "console/caption.h"
#include "console/random.h"
#include "hosts/script/script_host.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Runs start_up on scripted hosts and checks what it leaves behind or how it stops. The first
// tests look at the random generator, the march's caption, and the title page with the
// simulation's starting values. The last one gives start_up a directory in which one picture is
// missing or damaged and expects a ConsoleError before any key is waited for. Where a run should
// get through, a key typed ahead usually cuts the march short.
TEST(StartUpSeed, ClockReadingsGiveTheirSeeds) {
  struct Case {
    const char* clock;
    int seed;
  };
  const Case cases[] = {{"00:00:05", 0}, {"23:59:59", 22272}, {"10:20:30", 3450}};
  for (const Case& c : cases) {
    test::Rig rig({.keys = "", .ahead = "x", .clock = c.clock});  // the key skips the march
    start_up(rig.p);
    // start_up leaves the clock reading in the program as three floats, and the seed is worked out
    // again from these.
    const float H = rig.p.clock_H, M = rig.p.clock_M, S = rig.p.clock_S;
    EXPECT_EQ(seed_from_clock(H, M, S), c.seed) << "clock " << c.clock;
    Random expected;
    expected.seed(c.seed);
    // Equal first numbers also need start_up to draw none after seeding: one draw would put the
    // two generators a step apart.
    EXPECT_EQ(rig.con.random(), expected.next()) << "the generator is seeded from clock " << c.clock;
  }
}

// A host that plays the tones' time without sound: the captions of the march and of the
// lesson's falling tones do not ask the player to listen.
class UnheardHost : public ScriptHost {
 public:
  using ScriptHost::ScriptHost;
  bool heard = true;
  // The captions in the order they were shown, so a test can still find one that was replaced
  // later.
  std::vector<Caption> shown;
  bool sound_heard() override { return heard; }
  // Keeps a copy, then hands the caption on so that ScriptHost still does its own part.
  void show_caption(const Caption& caption) override {
    shown.push_back(caption);
    ScriptHost::show_caption(caption);
  }
};

TEST(StartUpMarch, TheMarchCaptionAsksToListenOnlyWhenTheSoundIsHeard) {
  for (const bool heard : {true, false}) {
    SCOPED_TRACE(heard ? "heard" : "unheard");
    const std::filesystem::path dir = test::make_test_dir();
    UnheardHost host(test::rig_script_options({}, dir));
    // Has to be set before start_up, during which the caption is chosen.
    host.heard = heard;
    Console con(host);
    Program p(con);
    start_up(p);
    // Several captions share the title- prefix. With the box's left out, the first match should be
    // the march's or the one for silence.
    const auto march = std::find_if(host.shown.begin(), host.shown.end(), [](const Caption& c) {
      return c.kind.starts_with("passing moment=title-") && c.kind != "passing moment=title-box";
    });
    // Stops the test here if nothing matched, since march is dereferenced below.
    ASSERT_NE(march, host.shown.end());
    EXPECT_EQ(march->kind, heard ? "passing moment=title-march" : "passing moment=title-silence");
    // Pairs each language's lines with the word that asks for listening, so both go through the
    // same search.
    for (const auto& [lines, word] : {std::pair{&march->english, "listen"}, std::pair{&march->italian, "ascolta"}}) {
      bool asks = false;
      for (std::string line : *lines) {
        // Lower case lets a capital at the start of a sentence match. The cast is needed because
        // tolower is undefined for negative values, which bytes outside ASCII can have in a plain
        // char.
        for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        asks = asks || line.find(word) != std::string::npos;
      }
      EXPECT_EQ(asks, heard) << lines->front();
    }
    EXPECT_EQ(march->kept_keys_line, 1) << "the line on keys typed during the march is not named";
    // The directory was made by hand for this host, so it is removed by hand.
    std::filesystem::remove_all(dir);
  }
}

TEST(StartUpTitlePage, TitlePageWithCreditsLineStaysAfterStartUp) {
  test::Rig rig({.keys = "", .ahead = "x", .clock = "12:00:00"});
  start_up(rig.p);
  const Adapter& screen = rig.con.adapter();
  ASSERT_EQ(screen.mode, ScreenMode::Text);
  ASSERT_EQ(screen.columns, 80);
  const ScreenImage page = rig.con.read_screen_image("tavorin");
  // 80 columns by 25 rows, two bytes a cell, make 4000. The check keeps the index k + 1 below
  // within bounds.
  ASSERT_EQ(page.bytes.size(), 4000u);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // The 26 cells where the credits are written over the picture; there only the colour is
      // compared, not the picture's bytes.
      const bool credits = r == 24 && c >= 53 && c <= 78;
      // Cells run row by row, character first and attribute next: row 2, column 3 is cell 82, so
      // bytes 164 and 165.
      const std::size_t k = static_cast<std::size_t>(((r - 1) * 80 + (c - 1)) * 2);
      if (credits) {
        EXPECT_EQ(screen.text_attr(r, c), 0x1C) << "credits line, column " << c << ": light red on blue";
      } else {
        ASSERT_EQ(screen.text_char(r, c), page.bytes[k]) << "title page at row " << r << ", column " << c;
        ASSERT_EQ(screen.text_attr(r, c), page.bytes[k + 1]) << "title page at row " << r << ", column " << c;
      }
    }
  }
  // Columns 53 to 78 again, as substr counts from 0.
  EXPECT_NE(rig.row(24).substr(52, 26).find_first_not_of(' '), std::string::npos) << "the credits line is printed";
  EXPECT_EQ(rig.p.sim.physical.g, -9.8f);
  EXPECT_EQ(rig.p.sim.initial.theta1_deg, -30);
  EXPECT_EQ(rig.p.sim.run.end_time_s, 2);
  EXPECT_EQ(rig.p.sim.run.pendulum, PendulumView::Shown);
}

// A sorted set, so two listings compare equal whatever order the directory gives. It shows names
// added or gone, not changed contents.
std::set<std::string> names_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// If the file holds fewer than count bytes, the rest of the result stays zero.
std::string first_bytes_of(const char* file, std::size_t count) {
  std::ifstream in(test::asset_dir() / file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Every picture is read and checked at start-up: a missing or damaged one stops the program
// before anyone plays, with a message that names it and where it was looked for.
TEST(StartUpFiles, AMissingOrDamagedPictureIsNamedBeforeTheFirstGameAndNothingIsWritten) {
  // The byte strings with zeros in them are built with an explicit length of 7, as a bare literal
  // would end at its first zero.
  const struct {
    const char* file;
    const char* what;
    std::optional<std::string> bytes;  // none: no file at all
  } cases[] = {
      {"tavorin", "missing", std::nullopt},
      {"tavorin", "short", first_bytes_of("tavorin", 100)},
      {"PODIO", "missing", std::nullopt},
      {"PODIO", "short", std::string("\xFD\x00\xB8\x00\x00\x00\x40", 7) + std::string(100, '\0')},
      {"PODIO", "past the screen memory", std::string("\xFD\x00\xB8\x00\x20\x00\x40", 7) + std::string(16384, '\0')},
      {"COPLEZ", "missing", std::nullopt},
      {"COPLEZ", "not a screen image", "0,1,2\r\n"},
      {"BOCCA", "missing", std::nullopt},
      {"BOCCA", "short", "82,33,0,0\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.what);
    // Used only for its directory, which the pictures are copied into.
    const test::Rig scratch;
    const std::filesystem::path dir = scratch.dir() / "pictures";
    std::filesystem::create_directories(dir);
    // Everything but the picture under test is copied whole, so that one alone should stop
    // start-up.
    for (const auto& entry : std::filesystem::directory_iterator(test::asset_dir()))
      if (entry.is_regular_file() && entry.path().filename() != c.file)
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // start_up reads them.
    if (c.bytes) std::ofstream(dir / c.file, std::ios::binary) << *c.bytes;
    // Taken after the damaged file is put in place; otherwise that file would look like one
    // written by the program.
    const std::set<std::string> before = names_in(dir);

    ScriptOptions options;
    options.ahead = {"x"};
    options.places = platform::FilePlaces{{dir}, dir};
    ScriptHost host(options);
    Console con(host);
    Program p(con);
    try {
      start_up(p);
      // Reached only if start_up returns. An exception of another type is not caught here and
      // fails the test through GoogleTest.
      ADD_FAILURE() << "start-up went on";
    } catch (const ConsoleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
      // Only a missing file has to be reported with the directory searched; for a damaged one the
      // name is enough.
      if (!c.bytes) {
        EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos)
            << "the message does not say where it looked: " << e.what();
      }
    }
    EXPECT_EQ(host.input_waits(), 0) << "the program waited for a key before stopping";
    EXPECT_EQ(names_in(dir), before) << "a file was written";
  }
}

}  // namespace
}  // namespace morbi
