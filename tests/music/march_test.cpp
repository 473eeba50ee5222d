// The title march: the shipped note list, the frequency table and how the pairs sound.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music/march.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

// Checks the march from stored text to sounded tones. The list's pairs of note and duration are
// counted and bounded first, then the table that turns a note into hertz, and last the tones a
// test host records when the list is played. The totals are linked: 82 pairs lasting 382 ticks,
// plus one silent tick after each, make the 464 ticks expected from playing. This value is the
// frequency that stands for silence, both in the table and in the recorded tones.
constexpr double kSilent = 32767;

std::vector<std::string> shipped_lines() {
  std::ifstream in(std::string(MORBI_SOURCE_DIR) + "/data/march_notes");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<int> numbers_of(const std::string& line) {
  std::vector<int> numbers;
  std::istringstream in(line);
  for (std::string item; std::getline(in, item, ',');) numbers.push_back(std::stoi(item));
  return numbers;
}

TEST(MarchNotes, ShippedListHasTheMarchsShape) {
  const std::vector<std::string> lines = shipped_lines();
  ASSERT_EQ(lines.size(), 11u) << "header, nine melody lines, end marker";
  EXPECT_EQ(lines[0].rfind("-2,\"", 0), 0u) << "the header is -2 and a quoted title";
  EXPECT_EQ(lines[0].back(), '"');
  EXPECT_EQ(lines[1], "54,6,54,6,52,3,51,3,51,6,50,3,51,3,51,16,0,2,50,3") << "the opening";
  EXPECT_NE(lines[6].find("50,3 ,51,3"), std::string::npos) << "line 7 keeps its blank before a comma";
  EXPECT_EQ(lines[10], "-1,-1");

  // The notes the melody may use; 0 is a rest and has a silent entry in the table.
  const std::set<int> scale = {0, 42, 44, 46, 47, 48, 49, 50, 51, 52, 54, 56, 59};
  int pairs = 0;
  int ticks = 0;
  int rests = 0;
  // Indexes 1 to 9 are the melody, leaving out the header at 0 and the end marker at 10.
  for (std::size_t l = 1; l <= 9; ++l) {
    const std::vector<int> items = numbers_of(lines[l]);
    ASSERT_EQ(items.size() % 2, 0u) << "line " << l + 1 << " holds whole pairs";
    const std::size_t line_pairs = items.size() / 2;
    EXPECT_TRUE(line_pairs >= 3 && line_pairs <= 14) << "line " << l + 1 << " holds " << line_pairs << " pairs";
    for (std::size_t k = 0; k < items.size(); k += 2) {
      const int note = items[k];
      const int duration = items[k + 1];
      EXPECT_TRUE(scale.count(note)) << "note " << note << " on line " << l + 1 << " is not in the table";
      EXPECT_TRUE(duration >= 1 && duration <= 16) << "duration " << duration << " on line " << l + 1;
      // A one-tick rest is played without the silent tick after it, so such a pair would upset the
      // totals of 164 tones and 464 ticks in the playing test.
      EXPECT_FALSE(note == 0 && duration == 1) << "a (0, 1) pair on line " << l + 1;
      ++pairs;
      ticks += duration;
      rests += note == 0;
    }
  }
  EXPECT_EQ(pairs, 82);
  EXPECT_EQ(ticks, 382);
  EXPECT_EQ(rests, 9);
}

TEST(MarchFrequencies, NotesOfTheMelodyRoundToTheirHertz) {
  test::Rig rig;
  build_note_frequencies(rig.p.note_frequencies);
  const std::pair<int, long> cases[] = {{42, 312}, {44, 350}, {46, 393}, {47, 416}, {48, 441}, {49, 467},
                                        {50, 495}, {51, 525}, {52, 556}, {54, 624}, {56, 700}, {59, 833}};
  // A note's entry is one past its number: note 54 is read from entry 55. Twelve notes up doubles
  // the frequency, as from 42 (312 Hz) to 54 (624 Hz). Entries hold fractions, so they are rounded
  // before comparing.
  for (const auto& [note, hz] : cases)
    EXPECT_EQ(std::lround(rig.p.note_frequencies[static_cast<std::size_t>(note + 1)]), hz) << "note " << note;
  for (std::size_t n = 1; n <= 7; ++n) EXPECT_EQ(rig.p.note_frequencies[n], 32767.0f) << "entry " << n << " is silent";
  EXPECT_NEAR(rig.p.note_frequencies[8], 41.3, 0.05);
  EXPECT_NEAR(rig.p.note_frequencies[89], 4446, 1);
}

TEST(MarchPlaying, WholeMarchLasts464Ticks) {
  test::Rig rig;
  // The table is not built by this test beforehand, yet the first tone must already have note 54's
  // frequency.
  play_march(rig.p.con, rig.p.note_frequencies);
  double ticks = 0;
  for (const ToneEvent& tone : rig.host.tones()) {
    EXPECT_TRUE(tone.foreground) << "the march is played in the foreground mode";
    ticks += tone.duration_ticks;
  }
  EXPECT_EQ(rig.host.tones().size(), 164u) << "82 notes and rests, each followed by a silent tick";
  EXPECT_DOUBLE_EQ(ticks, 464);
  EXPECT_NEAR(rig.host.now_s(), 464 / 18.2, 1e-6) << "start-up waits for the last note";
  EXPECT_EQ(rig.host.tones().front().frequency_hz, 624) << "the march opens on note 54";
}

TEST(MarchPlaying, SilentTickFollowsEveryPairButAOneTickRest) {
  test::Rig rig;
  build_note_frequencies(rig.p.note_frequencies);
  // The end marker is told by its note alone; its duration is read and ignored.
  rig.con.data() = DataLists(std::vector<EmbeddedList>{{"tune", "47,3,0,1,0,2,47,1,-1,5,59,9"}});
  // play_note_list is given no list name, so the reading position has to be set to the tune first.
  rig.con.data().rewind("tune");
  play_note_list(rig.p.con, rig.p.note_frequencies);
  // Traced pair by pair: (47,3) gives a tone and a silent tick; (0,1) gives its own tick alone;
  // (0,2) gives two silent ticks and one more; (47,1) gives a tone and a silent tick. Then -1 ends
  // the tune, so (59,9) must not be heard.
  const std::vector<std::pair<double, double>> expected = {{416, 3},     {kSilent, 1}, {kSilent, 1}, {kSilent, 2},
                                                           {kSilent, 1}, {416, 1},     {kSilent, 1}};
  std::vector<std::pair<double, double>> heard;
  for (const ToneEvent& tone : rig.host.tones()) heard.emplace_back(tone.frequency_hz, tone.duration_ticks);
  EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace morbi
