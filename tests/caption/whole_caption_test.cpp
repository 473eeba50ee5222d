// Whole captions of the game's main paths, line by line as written here by hand, so that a typo
// in a table or a line left out shows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "caption/cues.h"
#include "console/caption.h"
#include "tests/caption/caption_test_util.h"

namespace morbi::cues {
namespace {

using Lines = std::vector<std::string>;

// Whole vectors are compared, so a missing, extra or swapped line fails as well as a wrong word.
TEST(WholeCaption, APositionQuestion) {
  const Caption c = caption_of(QuestionAsked{1, 1, kS1Position, std::nullopt});
  // The kind is a plain description that other tests print in their failure traces. Here its text
  // is fixed too: test, slot, sphere and what is asked.
  EXPECT_EQ(c.kind, "question test=1 slot=1 sphere=1 asks=position");
  // The parentheses around Lines{...} are needed: the preprocessor does not treat braces as
  // grouping, so the commas between the strings would split the macro's arguments.
  EXPECT_EQ(c.italian, (Lines{"S = sinistra, D = destra, poi Invio",
                              "La sfera S1 è a sinistra o a destra della verticale per il carrello?",
                              "Test 1 di 4, domanda 1 di 2: pensa all'ultimo istante del moto."}));
  EXPECT_EQ(c.english,
            (Lines{"S = left, D = right, then Enter", "Is sphere S1 left or right of the vertical through the cart?",
                   "Test 1 of 4, question 1 of 2: think of the last instant of the motion."}));
}

// Test 0 is the example, named as such instead of "Test 0 of 4". Slot 2 and the second sphere's
// velocity also bring the + and - prompt in place of S and D.
TEST(WholeCaption, AVelocityQuestionOfTheExample) {
  const Caption c = caption_of(QuestionAsked{0, 2, kS2Velocity, std::nullopt});
  EXPECT_EQ(c.italian, (Lines{"+ = verso destra, - = verso sinistra, poi Invio",
                              "La sfera S2 si muove verso destra (+) o verso sinistra (-)?",
                              "Test di esempio, domanda 2 di 2: pensa all'ultimo istante del moto."}));
  EXPECT_EQ(c.english,
            (Lines{"+ = rightwards, - = leftwards, then Enter", "Is sphere S2 moving rightwards (+) or leftwards (-)?",
                   "Example test, question 2 of 2: think of the last instant of the motion."}));
}

TEST(WholeCaption, TheStakeWithTheWinningsSoFar) {
  const Caption c = caption_of(Stake{3, -2500, 10000, std::nullopt});
  EXPECT_EQ(c.italian, (Lines{"Scrivi quante lire scommetti, poi Invio",
                              "Scommessa: più di 0, al massimo 10000 lire. Vincite finora: -2500 lire",
                              "Vinci la scommessa solo se entrambe le risposte sono giuste; se no la perdi."}));
  EXPECT_EQ(c.english, (Lines{"Type how many lire you stake, then Enter",
                              "Stake: more than 0, at most 10000 lire. Winnings so far: -2500 lire",
                              "You win the stake only if both answers are right; otherwise you lose it."}));
}

TEST(WholeCaption, AVerdictWithTheTruth) {
  const Caption c = caption_of(Verdict{3, false, {kS1Position, kS1Velocity}, {1, 1}, {1, 0}, true, 1250.5f, 3749.5f});
  EXPECT_EQ(c.italian,
            (Lines{"Premi un tasto per continuare", "Errata la seconda: perdi 1250.5 lire, vincite finora 3749.5 lire.",
                   "S1 era a destra del carrello (D); S1 si muoveva verso sinistra (-)."}));
  EXPECT_EQ(c.english, (Lines{"Press any key to continue",
                              "Sorry, answer 2 is wrong. You lose 1250.5 lire; winnings so far: 3749.5 lire.",
                              "S1 was right of the cart (D); S1 was moving left (-)."}));
}

// Here the codes are the player's replies, not truths: 0 gives S2 left of S1 and 1 gives S2 moving
// right. The clauses have no past tense, since nothing has been judged yet. Only the English line
// adds the quoted sentence before the stake.
TEST(WholeCaption, TheRepliesTakenBeforeTheReplay) {
  const Caption c = caption_of(ReplayAhead{4, {kS2Position, kS2Velocity}, {0, 1}, true, 10000});
  EXPECT_EQ(c.italian,
            (Lines{"Premi un tasto per vedere il moto con il pendolo",
                   "Le tue risposte: S2 a sinistra di S1 (S); S2 verso destra (+).", "Hai scommesso 10000 lire."}));
  EXPECT_EQ(c.english, (Lines{"Press any key to see the motion with the pendulum",
                              "Your answers: S2 left of S1 (S); S2 moving right (+).",
                              "\"Good, now let's see if you are right.\" You staked 10000 lire."}));
}

TEST(WholeCaption, TheClosingMenuSaysOnlySIsYes) {
  const Caption c = caption_of(MenuQuestion{MenuAsk::PlayAgain});
  EXPECT_EQ(c.italian, (Lines{"S o s, poi Invio: sì. Ogni altra risposta, anche solo Invio: no",
                              "Giochi ancora? Sì: una nuova partita con lo stesso nome, dal test di esempio.",
                              "No: la prossima domanda."}));
  EXPECT_EQ(c.english, (Lines{"S or s, then Enter: yes. Anything else, Enter alone too: no",
                              "\"Play again?\" Yes: a new game with the same name, from the example test.",
                              "No: the next question."}));
}

TEST(WholeCaption, TheLeaderboardThatWasNotSaved) {
  // The reason comes in Italian. The Italian caption puts it in parentheses as it is, and the
  // English one looks it up: "disco pieno" becomes "the disk is full".
  const Caption c = caption_of(LeaderboardShown{4, "disco pieno"});
  EXPECT_EQ(c.italian,
            (Lines{"Premi un tasto per continuare", "Complimenti: sei al 4° posto, segnato in rosso su verde.",
                   "Attenzione: la classifica non è stata salvata (disco pieno)."}));
  EXPECT_EQ(c.english,
            (Lines{"Press any key to continue", "\"Well done, a great performance!\" You are 4th, marked red on green.",
                   "Warning: the leaderboard was not saved (the disk is full)."}));
  // A reason the table does not know is shown as the screen gives it.
  const Caption odd = caption_of(LeaderboardShown{4, "(guasto ignoto)"});
  // This reason brings its own parentheses, and the expected line has just one pair: an unknown
  // reason must not be wrapped a second time. The warning is the caption's last line, hence
  // back().
  EXPECT_EQ(odd.english.back(), "Warning: the leaderboard was not saved (guasto ignoto).");
}

// The amount itself, with the loss screen's figure beside it where its field rounds it (12500.5
// away from zero), and 1 as one lira.
TEST(WholeCaption, TheLossWithoutAPlace) {
  // Index 1 is the second line, the one with the amount. A win of 0.4 would round to 0 on the
  // screen, so the caption says "less than half a lira" instead of giving a figure.
  EXPECT_EQ(caption_of(Loss{1}).english[1], "You have lost 1 lira: out of the ranking.");
  EXPECT_EQ(caption_of(Winnings{0.4f}).english[1], "You have won less than half a lira, shown as 0.");
  // A half tells the rounding rules apart: away from zero gives 12501, while rounding to the even
  // neighbour would give 12500.
  const Caption c = caption_of(Loss{12500.5f});
  EXPECT_EQ(c.italian, (Lines{"Premi un tasto per continuare",
                              "Hai perso 12500.5 lire (sullo schermo 12501): sei fuori classifica.",
                              "Poi il menu finale: giocare ancora, un altro giocatore, la lezione."}));
  EXPECT_EQ(c.english,
            (Lines{"Press any key to continue", "You have lost 12500.5 lire (shown as 12501): out of the ranking.",
                   "\"SEI FUORI CLASSIFICA\": no place on the leaderboard. Next: the closing menu."}));
}

// The two languages need not have the same number of lines: Italian has two, with the page number,
// while English has three and uses the room to sum up the page.
TEST(WholeCaption, TheLessonsFirstPage) {
  const Caption c = caption_of(LessonPageShown{1});
  EXPECT_EQ(c.italian, (Lines{"Premi un tasto per la pagina seguente",
                              "Pagina 1 di 7, riassunto: perché basta guardare il carrello per rispondere."}));
  EXPECT_EQ(c.english, (Lines{"Press any key for the next page",
                              "Summary: to answer, the whole state must be rebuilt from the cart position x1.",
                              "That can be done (for small swings): the linearized system is fully observable."}));
}

TEST(WholeCaption, TheNameEntryUnderTheOpeningScreen) {
  const Caption c = caption_of(NameEntry{true});
  // The stake is one a test, Backspace mends a letter, and ò and ù are not taken.
  EXPECT_EQ(c.english, (Lines{"Type your name, then Enter; Backspace erases the last letter",
                              "\"Time to play! Four tests, a starting capital of 40000 lire.\" At most 10000 lire",
                              "on each test. Name: up to 10 letters; à è é ì á í ó ú too, but not ò or ù."}));
}

}  // namespace
}  // namespace morbi::cues

namespace morbi::cues {
namespace {

// The place as English counts it, the teens included; Italian writes the degree sign.
TEST(WholeCaption, ThePlaceIsCountedAsEachLanguageCountsIt) {
  // 11, 12 and 13 end in 1, 2 and 3 yet take "th", while 21 goes back to "st". A rule looking only
  // at the last digit would fail on the teens, and one treating all places above 10 alike would
  // fail on 21.
  const std::pair<int, const char*> places[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},  {11, "11th"},
                                                {12, "12th"}, {13, "13th"}, {20, "20th"}, {21, "21st"}};
  for (const auto& [place, english] : places) {
    SCOPED_TRACE(english);
    EXPECT_EQ(line(caption_of(LeaderboardShown{place, ""}).english, 2),
              std::string("\"Well done, a great performance!\" You are ") + english + ", marked red on green.");
    EXPECT_EQ(line(caption_of(LeaderboardShown{place, ""}).italian, 2),
              "Complimenti: sei al " + std::to_string(place) + "° posto, segnato in rosso su verde.");
  }
  EXPECT_EQ(line(caption_of(Podium{3}).english, 1), "Celebrate: you are 3rd on the leaderboard!");
}

}  // namespace
}  // namespace morbi::cues
