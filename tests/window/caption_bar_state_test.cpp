// What the window's caption bar shows, and when it asks for a frame: a bar is shown again only
// when something it says changed while captions are on.
#include "hosts/sdl/caption_bar_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/sdl/caption_bar.h"

namespace morbi {
namespace {

// The Italian and English lines differ, so a composed picture shows which language was picked.
const Caption kStake{"stake", {"Puntata: da 1 a 10000 lire"}, {"Stake: 1 to 10000 lire"}, false};
// The count of waiting keys chooses between singular and plural and replaces {count}: 3 waiting
// keys read "3 tasti in attesa". The last two words stay out of these pictures, as each compose
// here passes Keep.
const TypedAheadWords kWords{"1 tasto in attesa",    "{count} tasti in attesa", "1 key waiting",
                             "{count} keys waiting", "tasti scartati",          "keys dropped"};

// The expected picture comes from compose_caption_bar itself, so these tests judge which lines the
// state picks, not how their glyphs are drawn.
RgbImage bar_of(const std::vector<std::string>& lines) {
  RgbImage image;
  compose_caption_bar(lines, image);
  return image;
}

TEST(CaptionBarState, OffShowsNoBarAndAsksForNoFrame) {
  CaptionBarState bar(CaptionChoice::Off);
  // A new bar counts as changed even with captions off; the compose below is what clears that.
  EXPECT_TRUE(bar.changed()) << "the first frame settles the bar";
  EXPECT_EQ(bar.compose(kWords, TypeAhead::Keep), nullptr);
  EXPECT_FALSE(bar.changed());
  bar.set_caption(kStake);
  bar.note_waiting(3);
  EXPECT_FALSE(bar.changed()) << "a caption or a key typed ahead drew a frame the player cannot see";
  EXPECT_EQ(bar.caption(), kStake) << "the caption is kept for when captions come on";
  bar.cycle();
  EXPECT_EQ(bar.choice(), CaptionChoice::Italian);
  EXPECT_TRUE(bar.changed());
  const RgbImage* shown = bar.compose(kWords, TypeAhead::Keep);
  ASSERT_NE(shown, nullptr);
  // Both the caption and the count of 3 were given while captions were off, so this picture proves
  // that neither was lost.
  EXPECT_EQ(shown->rgb, bar_of({"Puntata: da 1 a 10000 lire", "3 tasti in attesa"}).rgb);
}

TEST(CaptionBarState, TheHostKeyStepsThroughTheLanguagesAndOff) {
  CaptionBarState bar(CaptionChoice::Italian);
  bar.set_caption(kStake);
  // The rows follow the cycle from the Italian start, so their order matters: English, off, then
  // Italian again.
  const struct {
    CaptionChoice choice;
    const char* line;  // none: no bar
  } steps[] = {{CaptionChoice::English, "Stake: 1 to 10000 lire"},
               {CaptionChoice::Off, nullptr},
               {CaptionChoice::Italian, "Puntata: da 1 a 10000 lire"}};
  for (const auto& step : steps) {
    // This compose settles what came before, above all the caption just set, so that the change
    // seen below can only come from cycle().
    bar.compose(kWords, TypeAhead::Keep);
    bar.cycle();
    EXPECT_EQ(bar.choice(), step.choice);
    EXPECT_TRUE(bar.changed()) << "each step shows at the next frame";
    const RgbImage* shown = bar.compose(kWords, TypeAhead::Keep);
    if (!step.line) {
      EXPECT_EQ(shown, nullptr);
      continue;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rgb, bar_of({step.line}).rgb) << step.line;
  }
}

TEST(CaptionBarState, OnlyANewCountOfWaitingKeysShowsAgain) {
  CaptionBarState bar(CaptionChoice::English);
  bar.set_caption(kStake);
  bar.compose(kWords, TypeAhead::Keep);
  // Each row is judged against the one before it: 1 after 0 is a change, 1 after 1 is none, and 0
  // after 4 is one again because the second line goes away.
  const struct {
    std::size_t waiting;
    bool changed;
    std::vector<std::string> lines;
  } steps[] = {{0, false, {"Stake: 1 to 10000 lire"}},
               {1, true, {"Stake: 1 to 10000 lire", "1 key waiting"}},
               {1, false, {"Stake: 1 to 10000 lire", "1 key waiting"}},
               {4, true, {"Stake: 1 to 10000 lire", "4 keys waiting"}},
               {0, true, {"Stake: 1 to 10000 lire"}}};
  for (const auto& step : steps) {
    bar.note_waiting(step.waiting);
    EXPECT_EQ(bar.changed(), step.changed) << step.waiting << " waiting";
    const RgbImage* shown = bar.compose(kWords, TypeAhead::Keep);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rgb, bar_of(step.lines).rgb) << step.waiting << " waiting";
  }
  // The same caption set again does count as a change, unlike the same count of waiting keys.
  bar.set_caption(kStake);
  EXPECT_TRUE(bar.changed()) << "a caption set while captions are on is shown";
}

}  // namespace
}  // namespace morbi
