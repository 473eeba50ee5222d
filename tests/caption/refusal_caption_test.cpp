// A refused reply or stake is answered with its reason and what was typed, shortened when long.
#include <gtest/gtest.h>

#include <string>

#include "caption/cues.h"
#include "console/caption.h"
#include "tests/caption/caption_test_util.h"

namespace morbi::cues {
namespace {

struct ReplyCase {
  int slot;  // the question the refused reply answered
  QuestionKind refused_question;
  std::string reply;  // CP437 bytes as typed
  const char* italian;
  const char* english;
};

// A refused first reply asks that question again; a refused second one asks both again.
TEST(RefusalCaption, ARefusedReplySaysWhatToAnswerAndWhichQuestionsComeAgain) {
  const ReplyCase cases[] = {
      {1, kS1Position, "x", "«x» non va bene: rispondi S o D. Si ripete la domanda.",
       "\"x\" refused: answer S or D. The question is asked again."},
      {1, kS2Position, "S S", "«S S» non va bene: rispondi S o D. Si ripete la domanda.",
       "\"S S\" refused: answer S or D. The question is asked again."},
      {1, kS1Velocity, "", "Nessuna risposta: rispondi + o -. Si ripete la domanda.",
       "No reply: answer + or -. The question is asked again."},
      // A wrong second reply also drops the first: the caption says which reply it was.
      {2, kS1Velocity, "SS", "Risposta 2 «SS» non va: rispondi + o -. Si ripetono le due domande.",
       "Reply 2 \"SS\" refused: answer + or -. Both questions are asked again."},
      {2, kS2Position, "+", "Risposta 2 «+» non va: rispondi S o D. Si ripetono le due domande.",
       "Reply 2 \"+\" refused: answer S or D. Both questions are asked again."},
      {2, kS2Velocity, "", "Nessuna risposta alla domanda 2: rispondi + o -. Si ripetono le due domande.",
       "No reply to question 2: answer + or -. Both questions are asked again."},
      // Bytes above 127 are the code page's letters; the empty cell shows as a blank.
      {1, kS1Position, "\x82\x8A\x85", "«éèà» non va bene: rispondi S o D. Si ripete la domanda.",
       "\"éèà\" refused: answer S or D. The question is asked again."},
      {1, kS1Position, std::string("S\0D", 3), "«S D» non va bene: rispondi S o D. Si ripete la domanda.",
       "\"S D\" refused: answer S or D. The question is asked again."},
      // A long reply shows its first 10 characters; a line end in it is the font's character.
      {2, kS2Velocity, std::string(255, '+'),
       "Risposta 2 «++++++++++...» non va: rispondi + o -. Si ripetono le due domande.",
       "Reply 2 \"++++++++++...\" refused: answer + or -. Both questions are asked again."},
      {1, kS1Position, "abc\ndefghijklmn", "«abc◙defghi...» non va bene: rispondi S o D. Si ripete la domanda.",
       "\"abc◙defghi...\" refused: answer S or D. The question is asked again."},
  };
  for (const ReplyCase& k : cases) {
    // After a refusal question 1 is asked again, whichever question the refused reply answered.
    const Caption c = caption_of(QuestionAsked{3, 1, kS1Position, RefusedReply{k.slot, k.refused_question, k.reply}});
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(line(c.italian, 1), "S = sinistra, D = destra, poi Invio");
    EXPECT_EQ(line(c.italian, 3), k.italian);
    EXPECT_EQ(line(c.english, 3), k.english);
  }
}

struct StakeCase {
  NumberRefusal fault;
  std::string typed;
  const char* italian;
  const char* english;
};

TEST(RefusalCaption, ARefusedStakeSaysWhyWithWhatWasTyped) {
  const StakeCase cases[] = {
      {NumberRefusal::NotANumber, "abc", "«abc» non è un numero: scrivi le lire in cifre, per esempio 500.",
       "\"abc\" is not a number: type the lire in digits, for example 500."},
      {NumberRefusal::NotANumber, "1e999", "«1e999» non è un numero: scrivi le lire in cifre, per esempio 500.",
       "\"1e999\" is not a number: type the lire in digits, for example 500."},
      {NumberRefusal::NotANumber, "", "Non hai scritto niente: scrivi le lire in cifre, per esempio 500.",
       "Nothing typed: type the lire in digits, for example 500."},
      {NumberRefusal::DecimalMark, "1,000.5", "«1,000.5»: usa un solo punto o virgola per i decimali: 0.5 o 0,5.",
       "\"1,000.5\": only one point or comma for the decimals, as in 0.5 or 0,5."},
      {NumberRefusal::DecimalMark, "0.5.3", "«0.5.3»: usa un solo punto o virgola per i decimali: 0.5 o 0,5.",
       "\"0.5.3\": only one point or comma for the decimals, as in 0.5 or 0,5."},
      {NumberRefusal::ThousandsMark, "1,000", "«1,000»: la virgola prima di 3 cifre separa le migliaia; mille è 1000.",
       "\"1,000\": a comma before 3 digits marks thousands; a thousand is 1000."},
      {NumberRefusal::OutOfRange, "20000", "«20000» è fuori dai limiti: da più di 0 a 10000 lire.",
       "\"20000\" is out of range: more than 0, at most 10000 lire."},
      {NumberRefusal::OutOfRange, "-5", "«-5» è fuori dai limiti: da più di 0 a 10000 lire.",
       "\"-5\" is out of range: more than 0, at most 10000 lire."},
      {NumberRefusal::OutOfRange, "0", "«0» è fuori dai limiti: da più di 0 a 10000 lire.",
       "\"0\" is out of range: more than 0, at most 10000 lire."},
      {NumberRefusal::OutOfRange, "10000000000000000", "«1000000000...» è fuori dai limiti: da più di 0 a 10000 lire.",
       "\"1000000000...\" is out of range: more than 0, at most 10000 lire."},
  };
  for (const StakeCase& k : cases) {
    const Caption c = caption_of(Stake{2, 1500, 10000, RefusedStake{k.fault, k.typed}});
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(line(c.italian, 1), "Scrivi quante lire scommetti, poi Invio");
    EXPECT_EQ(line(c.italian, 3), k.italian);
    EXPECT_EQ(line(c.english, 3), k.english);
  }
}

}  // namespace
}  // namespace morbi::cues
