// The music-string reader: lengths, tempo, articulation, pitch, and refusal of bad strings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/music_string.h"

namespace morbi {
namespace {

// Music strings are parsed into steps, and the steps are reduced to pitch and seconds for
// comparison with worked values. A step is either a tone or a mode change, and silence is itself a
// tone, at 32767 Hz, so pauses and the gaps between notes add to the total time. Tempo, octave,
// length and articulation live in a MusicSettings object that the caller passes in, and a
// successful parse leaves its changes there for the next string. A refused string throws and
// changes none of them.
struct Sound {
  double hz;
  double seconds;
};

// Mode changes are dropped here, so indexes into the result are not indexes into the steps. A
// second has 18.2 ticks, so 9.1 ticks become 0.5 s.
std::vector<Sound> tones_of(const std::vector<MusicStep>& steps) {
  std::vector<Sound> out;
  for (const MusicStep& s : steps)
    if (s.kind == MusicStep::Kind::Tone) out.push_back({s.frequency_hz, s.ticks / 18.2});
  return out;
}

struct TimingCase {
  const char* music;
  std::vector<Sound> expected;
};

// At T120 a quarter note lasts 60 / 120 = 0.5 s. With normal articulation it becomes two tones,
// 0.4375 s of sound and 0.0625 s of silence, while ML gives one tone, which is why most cases use
// it. Each dot multiplies by 1.5, so two dots on an eighth give 0.25 * 2.25 = 0.5625 s.
TEST(MusicString, NotesSoundForTheirLengthTempoAndArticulation) {
  const double kSilent = 32767;
  const std::vector<TimingCase> cases = {
      {"T120 L4 ML O3 A", {{440, 0.5}}},
      {"O3 A", {{440, 0.5 * 7 / 8}, {kSilent, 0.5 / 8}}},  // normal: 7/8 sounds
      {"MS O3 A", {{440, 0.375}, {kSilent, 0.125}}},       // staccato: 3/4 sounds
      {"ML T60 L2 O3 C", {{261.63, 2.0}}},
      {"ML O3 A8", {{440, 0.25}}},  // length after the note
      {"ML O3 A.", {{440, 0.75}}},  // a dot adds half
      {"ML L8 O3 A..", {{440, 0.25 * 2.25}}},
      {"ML P8", {{kSilent, 0.25}}},
      {"ML P4.", {{kSilent, 0.75}}},
      {"ML N0", {{kSilent, 0.5}}},
      {"ML N37", {{261.63, 0.5}}},  // note 37 is middle C
      {"ML O2 A", {{220, 0.5}}},
      {"ML O3 > A < < A", {{880, 0.5}, {220, 0.5}}},
      {"ML O3 B# C- E- F+", {{523.25, 0.5}, {246.94, 0.5}, {311.13, 0.5}, {369.99, 0.5}}},
      {"ml t240 l16 o0 c", {{32.70, 0.0625}}},  // lower case, lowest octave
      {"ML O6 B", {{3951.07, 0.5}}},
  };
  for (const TimingCase& c : cases) {
    // The settings must be new for each case, or the tempo and octave of one string would change
    // the next.
    MusicSettings settings;
    const std::vector<Sound> got = tones_of(parse_music(c.music, settings));
    ASSERT_EQ(got.size(), c.expected.size()) << c.music;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].hz, c.expected[i].hz, 0.01) << c.music << " tone " << i << " has the wrong pitch";
      EXPECT_NEAR(got[i].seconds, c.expected[i].seconds, 1e-9) << c.music << " tone " << i << " lasts wrongly";
    }
  }
}

TEST(MusicString, SettingsCarryOverToTheNextString) {
  MusicSettings settings;
  parse_music("MB T60 O2 L8 MS", settings);
  EXPECT_TRUE(settings.background);
  const std::vector<Sound> got = tones_of(parse_music("C", settings));
  // Staccato gives two tones for the one note: 3/4 of 0.5 s sounds for 0.375 s and the other 0.125
  // s is silent.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].hz, 130.81, 0.01);
  EXPECT_NEAR(got[0].seconds + got[1].seconds, 0.5, 1e-9);  // an eighth at 60 per minute
  EXPECT_NEAR(got[0].seconds, 0.375, 1e-9);
}

TEST(MusicString, PodiumFanfareQueuesItsNotesAndLastsItsWrittenLength) {
  const char* fanfare =
      "MB T120 O1 MS L10 G L6 G L8 G O2 L4 CC DD L3 G L8 E L6 C P8 L6 E L8 C O1 L4 A O2 F P6 L6 D O1 L8 B O2 "
      "L4 C";
  // The lengths as written, pauses included; a whole note lasts 2 s at T120.
  const int lengths[] = {10, 6, 8, 4, 4, 4, 4, 3, 8, 6, 8, 6, 8, 4, 4, 6, 6, 8, 4};
  double whole_notes = 0;
  for (int n : lengths) whole_notes += 1.0 / n;

  MusicSettings settings;
  const std::vector<MusicStep> steps = parse_music(fanfare, settings);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().kind, MusicStep::Kind::Background) << "the fanfare must queue, not wait";
  EXPECT_TRUE(settings.background);
  double seconds = 0;
  int notes = 0;
  for (const MusicStep& s : steps) {
    if (s.kind != MusicStep::Kind::Tone) continue;
    seconds += s.ticks / 18.2;
    // Under MS every note brings a silent tone after its sounding one. The silence counts towards
    // the time but not as a note.
    if (s.frequency_hz != 32767) ++notes;
  }
  EXPECT_EQ(notes, 17);
  EXPECT_NEAR(seconds, whole_notes * 2.0, 1e-9);
  // Step 0 is the switch to background mode, so the first tone is step 1.
  EXPECT_NEAR(steps[1].frequency_hz, 98.0, 0.01) << "the first note is G of octave 1";
}

struct BadCase {
  const char* music;
  int position;
};

// Positions count from 1 and point at the command letter, not at the bad value after it: "T256"
// fails at 1 and "CC Z" at 4. In "O0 C-" and "O6 B+" each command is valid alone, but the note
// falls just below the lowest or above the highest pitch, so the note at position 4 is named.
TEST(MusicString, BadCommandIsRefusedNamingStringAndPosition) {
  const std::vector<BadCase> cases = {
      {"X", 1},   {"CC Z", 4}, {"T31", 1}, {"T256", 1}, {"O7", 1},    {"L0", 1},    {"L65", 1}, {"P", 1},
      {"N85", 1}, {"A65", 1},  {"MQ", 1},  {"M", 1},    {"O0 C-", 4}, {"O6 B+", 4}, {"T", 1},   {"A B ; C", 5},
  };
  for (const BadCase& c : cases) {
    MusicSettings settings;
    try {
      parse_music(c.music, settings);
      ADD_FAILURE() << c.music << " was accepted";
    } catch (const ConsoleError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.music), std::string::npos) << message;
      EXPECT_NE(message.find("position " + std::to_string(c.position)), std::string::npos) << message;
    }
  }
}

// The five commands before the X are valid and would each change a setting. The expected values
// are the defaults of a new MusicSettings, so they show that nothing is stored until the whole
// string has been accepted.
TEST(MusicString, RefusedStringLeavesTheSettingsAsTheyWere) {
  MusicSettings settings;
  EXPECT_THROW(parse_music("MB T200 O2 L8 ML X", settings), ConsoleError);
  EXPECT_FALSE(settings.background);
  EXPECT_EQ(settings.tempo, 120);
  EXPECT_EQ(settings.octave, 4);
  EXPECT_EQ(settings.note_length, 4);
  EXPECT_EQ(settings.articulation_eighths, 7);
}

}  // namespace
}  // namespace morbi
