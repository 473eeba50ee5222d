// The captions in English: what the player does now, what the Italian screen says (or, for long
// screens and the lesson's pages, a short faithful summary), and what the screen does not say.
#include "caption/words.h"

namespace morbi::cues {

const Words& english_words() {
  static const Words words{
      .lira = "lira",
      .lire = "lire",
      .press = "Press any key to continue",
      .yes_no = "S or s, then Enter: yes. Anything else, Enter alone too: no",

      .pause = {{
          // Invitation
          {"{press}", "\"Have you ever seen an upside-down double pendulum swing freely? If you never",
           "had the chance, do it now: I promise it is very interesting. Here it is:\""},
          // FreeSwingOver
          {"{press}", "The free swing is over; the clock stopped at 2.05 s.",
           "Next: a diagram of the system and the aim of the game."},
          // Explanation
          {"{press}", "A cart C (1 kg) carries rods 1 and 2 (1 m each) with spheres S1 and S2 (1 kg).",
           "Aim: tell where S1 and S2 are and which way they move, watching only the cart."},
          // ExampleIntro
          {"{press}", "\"An example test, not scored: watch only the cart for 1 second, from random",
           "starting conditions; then say if S1 is left or right of the cart, S2 of S1.\""},
          // ExampleOver
          {"{press}", "\"That was just an example; from now on you really start to bet.\"",
           "Four tests follow, two questions each; on each test you stake up to 10000 lire."},
          // LessonCover
          {"{press}", "The lesson: seven pages of text (in Italian), one key for each,",
           "then the real and the rebuilt pendulum side by side."},
          // ComparisonStart
          {"Press any key to set the two pendulums moving",
           "Left: the real pendulum (Pendolo reale); right: the one the estimator rebuilds",
           "(Pendolo ricostruito), with their different starting states x1...x6."},
          // ComparisonOver
          {"{press}", "The rebuilt pendulum has caught up with the real one: they now move as one.",
           "Next: the end of the lesson."},
          // LessonEnd
          {"{press}", "\"FINE DELLA LEZIONE\": the end of the lesson.",
           "Next: the question about resetting the leaderboard, then the program ends."},
          // ResetFailed
          {"{press}", "\"Attenzione: classifica non azzerata\": the leaderboard was not reset",
           "({detail}). The file stays as it was; the program ends next."},
      }},

      .moment = {{
          // TitleBox
          {"Wait: the files are loading (a key now skips the title march)",
           "MORBILANTESCA, a game for the systems theory course (Teoria dei Sistemi).", "{host_keys}"},
          // TitleMarch
          {"Listen to the title march: the introduction begins when it ends",
           "Keys pressed now count for the pauses that follow.", "{host_keys}"},
          // TitlePage
          {"Wait: the introduction begins in a moment (the title march is skipped)",
           "MORBILANTESCA, a game for the systems theory course (Teoria dei Sistemi).", "{host_keys}"},
          // FreeSwing
          {"Watch the double pendulum swing freely for 2 seconds",
           "Rod 1 starts tilted by 30 degrees; everything else starts at rest.", ""},
          // LessonTalk
          {"Watch: the teacher introduces the lesson (about 20 seconds)",
           "Keys pressed now are read afterwards, one for each pause.", ""},
          // Comparison
          {"Watch the rebuilt pendulum (right) catch up with the real one (left)",
           "The estimator rebuilds the whole state from the cart position x1 alone.", ""},
          // LessonFarewell
          {"The end of the lesson (FINE DELLA LEZIONE): listen to the falling tones", "", ""},
      }},

      .example_test = "Example test",
      .scored_test = "Test {number} of 4",
      .hidden_run = {"Watch the cart closely: the pendulum is hidden",
                     "{test}: at the end of the motion, two questions about the spheres.", ""},
      .replay = {"Watch the same motion again, now with the pendulum shown",
                 "{test}: at the end the verdict says whether you were right.", ""},

      .name_entry_first = {"Type your name, then Enter",
                           "\"Time to play! Four tests; a starting capital of 40000 lire; at most 10000",
                           "lire on each question.\" Name: letters only, up to 10 (à è é ì á í ó ú too)."},
      .name_entry_again = {"New player: type your name, then Enter",
                           "Letters only, up to 10; à è é ì á í ó ú are allowed too.",
                           "Backspace erases the last letter."},

      .test_listing = {"Press any key to start test {number} of 4", "Question 1: {question1}",
                       "Question 2: {question2}"},

      .question_lines = {"{keys}", "{question}", "{note}"},
      .keys = {"S = left, D = right, then Enter", "+ = rightwards, - = leftwards, then Enter"},
      .question = {{
          {"Is sphere S1 left or right of the vertical through the cart?",
           "Is sphere S1 moving rightwards (+) or leftwards (-)?"},
          {"Is sphere S2 left or right of the vertical through S1?",
           "Is sphere S2 moving rightwards (+) or leftwards (-)?"},
      }},
      .question_about = "{test}, question {slot} of 2: think of the last instant of the motion.",
      .reply_rule = {"answer S or D", "answer + or -"},
      .refused_reply = {"\"{reply}\" refused: {rule}. Both questions are asked again.",
                        "Reply 2 \"{reply}\" refused: {rule}. Both questions are asked again."},
      .refused_empty_reply = {"No reply: {rule}. Both questions are asked again.",
                              "No reply to question 2: {rule}. Both questions are asked again."},

      .stake = {"Type how many lire you stake, then Enter",
                "Stake: more than 0, at most {limit}. Winnings so far: {winnings}", "{note}"},
      .stake_rule = "You win the stake only if both answers are right; otherwise you lose it.",
      .stake_fault = {"\"{typed}\" is not a number: type the lire in digits, for example 500.",
                      "\"{typed}\": only one point or comma for the decimals, as in 0.5 or 0,5.",
                      "\"{typed}\" is out of range: more than 0, at most {limit}."},
      .stake_nothing_typed = "Nothing typed: type the lire in digits, for example 500.",

      .replay_ahead = {"Press any key to see the motion with the pendulum", "Your answers: {answer1}; {answer2}.",
                       "\"Good, now let's see if you are right.\" {staked}"},
      .answer = {{
          {{{"S1 left of the cart (S)", "S1 right of the cart (D)"}, {"S1 moving left (-)", "S1 moving right (+)"}}},
          {{{"S2 left of S1 (S)", "S2 right of S1 (D)"}, {"S2 moving left (-)", "S2 moving right (+)"}}},
      }},
      .staked_bet = "You staked {stake}.",
      .staked_example = "Example test: no stake.",

      .verdict = {"{press}", "{head}. {effect}.", "{truth1}; {truth2}."},
      .verdict_head = {"Well guessed, both right", "Sorry, answer 1 is wrong", "Sorry, answer 2 is wrong",
                       "Sorry, both answers wrong"},
      .verdict_effect = {"You win {stake}; you now have {winnings}", "You lose {stake}; you now have {winnings}",
                         "Only an example: it does not count"},
      .truth = {{
          {{{"S1 was left of the cart (S)", "S1 was right of the cart (D)"},
            {"S1 was moving left (-)", "S1 was moving right (+)"}}},
          {{{"S2 was left of S1 (S)", "S2 was right of S1 (D)"},
            {"S2 was moving left (-)", "S2 was moving right (+)"}}},
      }},

      .winnings = {"{press}", "You have won {amount}.",
                   "If it is among the best 20, the leaderboard follows; else the closing menu."},
      .loss = {"{press}", "You have lost {amount}: out of the ranking (SEI FUORI CLASSIFICA).",
               "No place on the leaderboard. Next: the closing menu."},
      .podium = {"Celebrate: you are in place {place} of the leaderboard!",
                 "The podium and the waving banners; the leaderboard follows.", ""},

      .leaderboard = {"{press}", "{where}", "{saving}"},
      .placed = "\"Well done, a great performance!\" You are in place {place}, marked red on green.",
      .not_placed = "\"Well done, a great performance!\" The best 20 results.",
      .saved = "Columns: place (Posizione), name (Nome), points (Punti). The table is saved.",
      .not_saved = "Warning: the leaderboard was not saved ({reason}).",

      .file_faults = {{
          {"disco pieno", "the disk is full"},
          {"accesso negato", "access denied"},
          {"protetto da scrittura", "write-protected"},
          {"collegamento circolare", "a circular link"},
          {"non e' un file", "not a file"},
          {"nome troppo lungo", "the name is too long"},
          {"cartella mancante", "the folder is missing"},
          {"errore del disco", "a disk error"},
          {"copia di riserva non riuscita", "the backup copy failed"},
      }},

      .menu = {{
          // PlayAgain
          {"{yes_no}", "\"Play again?\" Yes: a new game with the same name, from the example test.",
           "No: the next question."},
          // AnotherPlayer
          {"{yes_no}", "\"Another player?\" Yes: a new player types a name and plays.", "No: the next question."},
          // SeeLesson
          {"{yes_no}", "\"See the lesson?\" Yes: the lesson on observability, why the game can be won.",
           "Either way, the question about resetting the leaderboard follows."},
          // ResetBoard
          {"{yes_no}", "\"Reset the leaderboard?\" Yes: the file goes back to 20 empty places.",
           "Either way the program ends after this answer."},
      }},

      .lesson_page = {{
          {"Press any key for the next page",
           "Summary: to answer, the whole state must be rebuilt from the cart position x1.",
           "That can be done (for small swings): the linearized system is fully observable."},
          {"Press any key for the next page",
           "Notation: t time [s]; x1, x2 cart position [m] and velocity [m/s]; g gravity.",
           "x3, x5 tilt of rods 1 and 2 [rad]; x4, x6 their angular velocities [rad/s]."},
          {"Press any key for the next page",
           "The system: 6 differential equations dx/dt = f(x) from mechanics; output y = x1.",
           "f is nonlinear in x (sines and cosines) but can be linearized about x = 0."},
          {"Press any key for the next page",
           "Linearization: with 1 m rods and 1 kg masses, dx/dt = Ax and y = c'x, where",
           "A is the 6x6 matrix shown (entries 1, 2g, -4g, g, -2g) and c = (1 0 0 0 0 0)."},
          {"Press any key for the next page",
           "Observability: the matrix O = [c, A'c, A'(A'c), ...] of the linearized system",
           "has det[O] = 14173478, not 0: the system is completely observable."},
          {"Press any key for the next page",
           "Asymptotic estimator: as the system is observable, gains l1...l6 can be chosen",
           "to put the eigenvalues of A+lc' anywhere: the estimation error dies out at will."},
          {"Press any key for the comparison of the two pendulums",
           "Solution: choose the six eigenvalues of the error, e.g. -4.8 ... -5.3 1/s; then",
           "the gains l1...l6 come out -.15, -1.6, -102, -128, -86, 30.3."},
      }},
      .lesson_page_other = {"{press}", "Lesson page {page}.", ""},

      .host_keys = "F1 due volte: sottotitoli in italiano, F11 full screen, F12 bright, F10 mute",
      .typed_ahead_one = "1 key typed ahead will answer the next pause",
      .typed_ahead_many = "{count} keys typed ahead will answer the next pauses",
  };
  return words;
}

}  // namespace morbi::cues
