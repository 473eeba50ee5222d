// Amounts as every caption writes them: to the cent at most, never in exponent form, a total a
// hair below 0 not read as 0, and a result beside the figure its screen's whole-lire field shows.
#include <gtest/gtest.h>

#include <string>

#include "caption/amounts.h"
#include "caption/class_words.h"
#include "caption/cues.h"
#include "console/caption.h"
#include "tests/caption/caption_test_util.h"

namespace morbi::cues {
namespace {

struct AmountCase {
  float amount;
  const char* english;         // lire()
  const char* italian;         // lire()
  const char* english_result;  // screen_lire(), as the winnings screen's caption says it
};

TEST(AmountWords, EveryAmountToTheCentAtMostAndNeverInExponentForm) {
  // 10000 - 9999.99 in single precision is 0.009765625: a cent, to the cent.
  const float change = 10000.0f - 9999.99f;
  const AmountCase cases[] = {
      {0, "0 lire", "0 lire", "0 lire"},
      {0.5f, "0.5 lire", "0.5 lire", "0.5 lire (shown as 1)"},
      {-0.5f, "-0.5 lire", "-0.5 lire", "-0.5 lire (shown as -1)"},
      {6.1e-06f, "under a cent", "meno di un centesimo", "less than half a lira, shown as 0"},
      {-6.1e-06f, "just below 0", "appena sotto lo 0", "less than half a lira, shown as 0"},
      {9999.99f, "9999.99 lire", "9999.99 lire", "9999.99 lire (shown as 10000)"},
      {-40000, "-40000 lire", "-40000 lire", "-40000 lire"},
      {19501.5f, "19501.5 lire", "19501.5 lire", "19501.5 lire (shown as 19502)"},
      {1, "1 lira", "1 lira", "1 lira"},
      {-1, "-1 lira", "-1 lira", "-1 lira"},
      {0.1f, "0.1 lire", "0.1 lire", "less than half a lira, shown as 0"},
      {change, "0.01 lire", "0.01 lire", "less than half a lira, shown as 0"},
      {2500.25f, "2500.25 lire", "2500.25 lire", "2500.25 lire (shown as 2500)"},
      {0.004f, "under a cent", "meno di un centesimo", "less than half a lira, shown as 0"},
      {0.005f, "under a cent", "meno di un centesimo", "less than half a lira, shown as 0"},  // 0.00499999989
      {0.006f, "0.01 lire", "0.01 lire", "less than half a lira, shown as 0"},
  };
  for (const AmountCase& k : cases) {
    SCOPED_TRACE(k.english);
    EXPECT_EQ(lire(english_words(), k.amount), k.english);
    EXPECT_EQ(lire(italian_words(), k.amount), k.italian);
    EXPECT_EQ(screen_lire(english_words(), k.amount), k.english_result);
  }
  EXPECT_EQ(screen_lire(italian_words(), 19501.5f), "19501.5 lire (sullo schermo 19502)");
  EXPECT_EQ(screen_lire(italian_words(), 6.1e-06f), "meno di mezza lira, sullo schermo 0");
}

// Stakes of +500, -0.1, -500 and +0.1 leave -6.1e-06 in single precision: the verdict says the
// total is just below 0, and the loss screen's 0 is explained.
TEST(AmountWords, ATotalAHairBelowZeroIsNotReadAsZero) {
  float w = 0;
  w = w + 500;
  w = w - 0.1f;
  w = w - 500;
  w = w + 0.1f;
  ASSERT_LT(w, 0) << "the single-precision sum this case is about";
  const Caption v = caption_of(Verdict{4, true, {kS2Position, kS2Velocity}, {1, 1}, {1, 1}, true, 0.1f, w});
  EXPECT_EQ(line(v.english, 2), "Well guessed, both right. You win 0.1 lire; winnings so far: just below 0.");
  EXPECT_EQ(line(v.italian, 2), "Giuste entrambe: vinci 0.1 lire, vincite finora appena sotto lo 0.");
  const Caption loss = caption_of(Loss{-w});
  EXPECT_EQ(line(loss.english, 2), "You have lost less than half a lira, shown as 0: out of the ranking.");
  EXPECT_EQ(line(loss.italian, 2), "Hai perso meno di mezza lira, sullo schermo 0: sei fuori classifica.");
  const Caption stake = caption_of(Stake{4, w, 10000, std::nullopt});
  EXPECT_EQ(line(stake.english, 2), "Stake: more than 0, at most 10000 lire. Winnings so far: just below 0");
}

// "1.000" is Italian for a thousand, but the point marks decimals: the stake is 1 lira, and the
// captions after Enter and during the replay say so.
TEST(AmountWords, AStakeWithAPointBeforeThreeDigitsIsSaidPlainly) {
  const Caption ahead = caption_of(ReplayAhead{2, {kS1Velocity, kS2Velocity}, {1, 0}, true, 1, "1.000"});
  EXPECT_EQ(line(ahead.english, 3), "You staked 1 lira, not 1000: in \"1.000\" the point marks the decimals.");
  EXPECT_EQ(line(ahead.italian, 3), "Hai scommesso 1 lira, non 1000: in «1.000» il punto separa i decimali.");
  const Caption replay = caption_of(Replay{2, 2.5f, "2.500"});
  EXPECT_EQ(line(replay.english, 3), "You staked 2.5 lire, not 2500: in \"2.500\" the point marks the decimals.");
  // Any other stake is said as before, and a replay without one says nothing more.
  for (const char* typed : {"1000", "1.5", "0.500", "1.0000", "12.34", "1000.000", "abc.def"}) {
    SCOPED_TRACE(typed);
    const Caption plain = caption_of(ReplayAhead{2, {kS1Velocity, kS2Velocity}, {1, 0}, true, 7, typed});
    EXPECT_EQ(line(plain.english, 3), "\"Good, now let's see if you are right.\" You staked 7 lire.");
    EXPECT_EQ(caption_of(Replay{2, 7, typed}).english.size(), 2u);
  }
  EXPECT_EQ(caption_of(Replay{0, 0, ""}).english.size(), 2u);
}

struct PixelCase {
  std::array<QuestionKind, 2> asked;
  std::array<bool, 2> within;
  const char* english;
  const char* italian;
};

// A position decided by less than half a screen pixel is said so; a velocity never is.
TEST(AmountWords, AVerdictDecidedByLessThanAPixelSaysSo) {
  const PixelCase cases[] = {
      {{kS1Position, kS2Position},
       {false, false},
       "S1 was left of the cart (S); S2 was right of S1 (D).",
       "S1 era a sinistra del carrello (S); S2 era a destra di S1 (D)."},
      {{kS1Position, kS2Position},
       {true, false},
       "S1 was left (S) (by less than a pixel); S2 was right (D).",
       "S1 era a sinistra (S) (per meno di un pixel); S2 era a destra (D)."},
      {{kS1Position, kS2Position},
       {false, true},
       "S1 was left (S); S2 was right (D) (by less than a pixel).",
       "S1 era a sinistra (S); S2 era a destra (D) (per meno di un pixel)."},
      {{kS1Position, kS2Position},
       {true, true},
       "S1 was left (S); S2 was right (D) (both by less than a pixel).",
       "S1 era a sinistra (S); S2 era a destra (D) (entrambe per meno di un pixel)."},
      {{kS1Position, kS1Velocity},
       {true, false},
       "S1 was left (S) (by less than a pixel); S1 was moving right (+).",
       "S1 era a sinistra (S) (per meno di un pixel); S1 si muoveva verso destra (+)."},
      {{kS2Position, kS2Velocity},
       {false, true},
       "S2 was left of S1 (S); S2 was moving right (+).",
       "S2 era a sinistra di S1 (S); S2 si muoveva verso destra (+)."},
  };
  for (const PixelCase& k : cases) {
    const Caption c = caption_of(Verdict{1, false, k.asked, {1, 1}, {0, 1}, true, 100, -100, k.within});
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(line(c.english, 3), k.english);
    EXPECT_EQ(line(c.italian, 3), k.italian);
  }
}

TEST(AmountWords, TheTitlePageNamesWhatFollowsIt) {
  EXPECT_EQ(line(caption_of(Passing{Moment::TitleMarch, true}).english, 1),
            "Listen to the title march: the lesson begins when it ends");
  EXPECT_EQ(line(caption_of(Passing{Moment::TitlePage, true}).italian, 1),
            "Attendi: tra un attimo comincia la lezione (senza la marcia)");
  EXPECT_EQ(line(caption_of(Passing{Moment::TitlePage, false}).english, 1),
            "Wait: the introduction begins in a moment (the title march is skipped)");
}

// The server's lire under the page's picture and in the window's class lines: thousands grouped
// in each language's own way, so "18.000" never stands beside "2000".
TEST(ClassLire, TheServersFiguresAreGroupedInEachLanguage) {
  struct Case {
    const char* raw;
    const char* italian;
    const char* english;
  } cases[] = {
      {"0", "0", "0"},
      {"-5", "-5", "-5"},
      {"999", "999", "999"},
      {"2000", "2.000", "2,000"},
      {"19501.5", "19.501,5", "19,501.5"},
      {"-1234567.25", "-1.234.567,25", "-1,234,567.25"},
      {"", "", ""},  // no figure: as it stands
      {"1.2.3", "1.2.3", "1.2.3"},
      {"12.", "12.", "12."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grouped_lire(c.raw, true), c.italian) << c.raw;
    EXPECT_EQ(grouped_lire(c.raw, false), c.english) << c.raw;
  }
  const ClassLines line = class_line(ClassLine::GameCounted, {{"game", "1 (Ada)"}, {"points", "2000"}});
  EXPECT_NE(line.italian.find("2.000 lire"), std::string::npos) << line.italian;
  EXPECT_NE(line.english.find("2,000 lire"), std::string::npos) << line.english;
}

}  // namespace
}  // namespace morbi::cues
