// After the replay the caption tells which answer was wrong, what the final state was, and what
// the stake did to the winnings, in words written here by hand.
#include <gtest/gtest.h>

#include <string>

#include "caption/cues.h"
#include "console/caption.h"
#include "tests/caption/caption_test_util.h"

namespace morbi::cues {
namespace {

// One truth of one question, as a clause without its final point, so the test can join two of them
// into a caption line in either order.
struct TruthCase {
  QuestionKind asked;
  int truth;
  const char* italian;
  const char* english;
};

// The four kinds of question, each with both codes (0 left or minus, 1 right or plus).
const TruthCase kTruths[] = {
    {kS1Position, 0, "S1 era a sinistra del carrello (S)", "S1 was left of the cart (S)"},
    {kS1Position, 1, "S1 era a destra del carrello (D)", "S1 was right of the cart (D)"},
    {kS2Position, 0, "S2 era a sinistra di S1 (S)", "S2 was left of S1 (S)"},
    {kS2Position, 1, "S2 era a destra di S1 (D)", "S2 was right of S1 (D)"},
    {kS1Velocity, 0, "S1 si muoveva verso sinistra (-)", "S1 was moving left (-)"},
    {kS1Velocity, 1, "S1 si muoveva verso destra (+)", "S1 was moving right (+)"},
    {kS2Velocity, 0, "S2 si muoveva verso sinistra (-)", "S2 was moving left (-)"},
    {kS2Velocity, 1, "S2 si muoveva verso destra (+)", "S2 was moving right (+)"},
};

// The nested loops pair the eight truths in both orders. Leaving out pairs of the same question
// gives 8 x 6 = 48 verdicts, so each clause is read both before and after the semicolon.
TEST(VerdictCaption, SaysTheTruthOfEachQuestionInEitherPlace) {
  for (const TruthCase& first : kTruths)
    for (const TruthCase& second : kTruths) {
      if (first.asked == second.asked) continue;  // a test never asks the same thing twice
      // The first answer is the truth's opposite (truth 0 gives answer 1) and the second is right.
      // A caption that printed the answers in place of the truths would therefore fail on its
      // first clause.
      const Verdict v{
          1,   false, {first.asked, second.asked}, {1 - first.truth, second.truth}, {first.truth, second.truth}, true,
          100, -100};
      const Caption c = caption_of(v);
      EXPECT_EQ(line(c.italian, 3), std::string(first.italian) + "; " + second.italian + ".");
      EXPECT_EQ(line(c.english, 3), std::string(first.english) + "; " + second.english + ".");
    }
}

// The stake is a positive amount even when it is lost; only the winnings carry a sign. They are
// shown as given, already settled, so the caption must not add or subtract the stake again.
struct OutcomeCase {
  std::array<int, 2> answers;
  std::array<int, 2> truths;
  bool betting;
  float stake;
  float winnings;  // after the stake was settled
  const char* italian;
  const char* english;
};

// Every case has the truths {1, 0}, so the answers alone choose the wording: {0, 0} misses the
// first, {1, 1} the second, {0, 1} both. The amounts try the singular as well: 1 and -1 take
// "lira", while 0.5 takes "lire".
TEST(VerdictCaption, SaysWhichAnswerWasWrongAndWhatTheStakeDid) {
  const OutcomeCase cases[] = {
      {{1, 0},
       {1, 0},
       true,
       500,
       2500,
       "Giuste entrambe: vinci 500 lire, vincite finora 2500 lire.",
       "Well guessed, both right. You win 500 lire; winnings so far: 2500 lire."},
      {{0, 0},
       {1, 0},
       true,
       10000,
       -40000,
       "Errata la prima: perdi 10000 lire, vincite finora -40000 lire.",
       "Sorry, answer 1 is wrong. You lose 10000 lire; winnings so far: -40000 lire."},
      {{1, 1},
       {1, 0},
       true,
       0.5f,
       -0.5f,
       "Errata la seconda: perdi 0.5 lire, vincite finora -0.5 lire.",
       "Sorry, answer 2 is wrong. You lose 0.5 lire; winnings so far: -0.5 lire."},
      {{0, 1},
       {1, 0},
       true,
       10000,
       40000,
       "Errate entrambe: perdi 10000 lire, vincite finora 40000 lire.",
       "Sorry, both wrong. You lose 10000 lire; winnings so far: 40000 lire."},
      {{1, 1},
       {1, 0},
       true,
       1,
       -1,
       "Errata la seconda: perdi 1 lira, vincite finora -1 lira.",
       "Sorry, answer 2 is wrong. You lose 1 lira; winnings so far: -1 lira."},
      // The example: whatever the stake held, it does not count.
      {{0, 1},
       {1, 0},
       false,
       300,
       -300,
       "Errate entrambe: era solo un esempio, non conta.",
       "Sorry, both wrong. Only an example: it does not count."},
      {{1, 0},
       {1, 0},
       false,
       0,
       0,
       "Giuste entrambe: era solo un esempio, non conta.",
       "Well guessed, both right. Only an example: it does not count."},
  };
  for (const OutcomeCase& k : cases) {
    // Worked out from the two arrays, so the flag handed to the caption cannot disagree with the
    // row's answers.
    const bool right = k.answers == k.truths;
    // The leading 2 is the same for all rows, the example ones included, so "only an example" has
    // to come from the betting flag being false.
    const Caption c =
        caption_of(Verdict{2, right, {kS1Velocity, kS2Velocity}, k.answers, k.truths, k.betting, k.stake, k.winnings});
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(line(c.italian, 1), "Premi un tasto per continuare");
    EXPECT_EQ(line(c.english, 1), "Press any key to continue");
    EXPECT_EQ(line(c.italian, 2), k.italian);
    EXPECT_EQ(line(c.english, 2), k.english);
  }
}

}  // namespace
}  // namespace morbi::cues
