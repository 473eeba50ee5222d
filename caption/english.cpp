// The captions in English: what the player does now, what the Italian screen says (or, for long
// screens and the lesson's pages, a short faithful summary), and what the screen does not say.
#include "caption/words.h"

namespace morbi::cues {

// Gives Compose the English side of every caption; the Italian table goes through the same code,
// so both must offer the same fields and use placeholder names that Compose supplies. A name that
// fill() does not know stays in the caption with its braces. Some texts are filled first and then
// put into another: verdict_effect receives {stake} and {winnings}, and the result becomes
// {effect} in verdict. Inserted text is not scanned again, so a placeholder works only in a
// template that is given its value, and braces typed by a player remain plain text.
const Words& english_words() {
  // Rows have no keys, so position carries the meaning: pause, moment and menu follow their enums,
  // and question, answer and truth go by sphere, then position or velocity, then left or minus
  // before right or plus. Answers of which only the second is wrong pick verdict_head row 2,
  // "Sorry, answer 2 is wrong". Ordinal suffixes serve 1, 2, 3 and the rest, so 21 gives "21st"
  // but 11 gives "11th". The designated initializers must keep the order in which Words declares
  // its members. compose() drops empty lines at the end and cuts a filled line beyond the bar's
  // width, so leave room for the longest values.
  static const Words words{
      .lira = "lira",
      .lire = "lire",
      .under_a_cent = "under a cent",
      .under_a_cent_below = "just below 0",
      .under_half_a_lira = "less than half a lira, shown as 0",
      .shown_as = "(shown as {shown})",
      .ordinal = {"st", "nd", "rd", "th"},
      .press = "Press any key to continue",
      .yes_no = "S or s, then Enter: yes. Anything else, Enter alone too: no",

      .pause = {{
          // Invitation
          {"{press}", "\"Have you ever seen a hanging double pendulum swing freely? If you have never",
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
          {"Listen to the title march: {next} begins when it ends",
           "Keys pressed now count for the pauses that follow.", "{host_keys}"},
          // TitlePage
          {"Wait: {next} begins in a moment (the title march is skipped)",
           "MORBILANTESCA, a game for the systems theory course (Teoria dei Sistemi).", "{host_keys}"},
          // FreeSwing
          {"Watch the double pendulum swing freely for 2 seconds",
           "Rod 1 starts tilted 30 degrees to the left (-30°); all else starts at rest.", ""},
          // LessonTalk
          {"Watch: the teacher introduces the lesson (about 20 seconds)",
           "Keys pressed now are read afterwards, one for each pause.", ""},
          // Comparison
          {"Watch the rebuilt pendulum (right) catch up with the real one (left)",
           "The estimator rebuilds the whole state from the cart position x1 alone.", ""},
          // LessonFarewell
          {"The end of the lesson (FINE DELLA LEZIONE): listen to the falling tones", "", ""},
      }},

      .next_introduction = "the introduction",
      .next_lesson = "the lesson",

      .example_test = "Example test",
      .scored_test = "Test {number} of 4",
      .hidden_run = {"Watch the cart closely: the pendulum is hidden",
                     "{test}: at the end of the motion, two questions about the spheres.", ""},
      .replay = {"Watch the same motion again, now with the pendulum shown",
                 "{test}: at the end the verdict says whether you were right.", "{note}"},

      .name_entry_first = {"Type your name, then Enter; Backspace erases the last letter",
                           "\"Time to play! Four tests, a starting capital of 40000 lire.\" At most 10000 lire",
                           "on each test. Name: up to 10 letters; à è é ì á í ó ú too, but not ò or ù."},
      .name_entry_again = {"New player: type your name, then Enter",
                           "Letters only, up to 10; à è é ì á í ó ú are allowed too, but not ò or ù.",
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
      .refused_reply = {"\"{reply}\" refused: {rule}. The question is asked again.",
                        "Reply 2 \"{reply}\" refused: {rule}. Both questions are asked again."},
      .refused_empty_reply = {"No reply: {rule}. The question is asked again.",
                              "No reply to question 2: {rule}. Both questions are asked again."},

      .stake = {"Type how many lire you stake, then Enter",
                "Stake: more than 0, at most {limit}. Winnings so far: {winnings}", "{note}"},
      .stake_rule = "You win the stake only if both answers are right; otherwise you lose it.",
      .stake_fault = {"\"{typed}\" is not a number: type the lire in digits, for example 500.",
                      "\"{typed}\": only one point or comma for the decimals, as in 0.5 or 0,5.",
                      "\"{typed}\" is out of range: more than 0, at most {limit}.",
                      "\"{typed}\": a comma before 3 digits marks thousands; a thousand is 1000."},
      .stake_nothing_typed = "Nothing typed: type the lire in digits, for example 500.",

      .replay_ahead = {"Press any key to see the motion with the pendulum", "Your answers: {answer1}; {answer2}.",
                       "{staked}"},
      .answer = {{
          {{{"S1 left of the cart (S)", "S1 right of the cart (D)"}, {"S1 moving left (-)", "S1 moving right (+)"}}},
          {{{"S2 left of S1 (S)", "S2 right of S1 (D)"}, {"S2 moving left (-)", "S2 moving right (+)"}}},
      }},
      .staked_bet = "\"Good, now let's see if you are right.\" You staked {stake}.",
      .staked_example = "\"Good, now let's see if you are right.\" Example test: no stake.",
      .staked_point = "You staked {stake}, not {meant}: in \"{typed}\" the point marks the decimals.",

      .verdict = {"{press}", "{head}. {effect}.", "{truths}."},
      .verdict_head = {"Well guessed, both right", "Sorry, answer 1 is wrong", "Sorry, answer 2 is wrong",
                       "Sorry, both wrong"},
      .verdict_effect = {"You win {stake}; winnings so far: {winnings}",
                         "You lose {stake}; winnings so far: {winnings}", "Only an example: it does not count"},
      .truth = {{
          {{{"S1 was left of the cart (S)", "S1 was right of the cart (D)"},
            {"S1 was moving left (-)", "S1 was moving right (+)"}}},
          {{{"S2 was left of S1 (S)", "S2 was right of S1 (D)"},
            {"S2 was moving left (-)", "S2 was moving right (+)"}}},
      }},
      .truth_close = {{{"S1 was left (S)", "S1 was right (D)"}, {"S2 was left (S)", "S2 was right (D)"}}},
      .by_less_than_a_pixel = " (by less than a pixel)",
      .both_by_less_than_a_pixel = " (both by less than a pixel)",

      .winnings = {"{press}", "You have won {amount}.",
                   "If it beats the 20th result, the leaderboard follows; else the closing menu."},
      .loss = {"{press}", "You have lost {amount}: out of the ranking.",
               "\"SEI FUORI CLASSIFICA\": no place on the leaderboard. Next: the closing menu."},
      .podium = {"Celebrate: you are {place} on the leaderboard!",
                 "The podium and the waving banners; the leaderboard follows.", ""},

      .leaderboard = {"{press}", "{where}", "{saving}"},
      .placed = "\"Well done, a great performance!\" You are {place}, marked red on green.",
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
          {"collegamento non sicuro", "an unsafe link"},
          {"file troppo grande", "the file is too large"},
          {"classifica occupata", "another game holds it"},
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
           "Notation: t time [s]; x1, x2 cart position [m], speed [m/s]; g gravity [m/s²].",
           "x3, x5 tilt of the first and second rod [rad]; x4, x6 angular speeds [rad/s]."},
          {"Press any key for the next page",
           "The system: 6 differential equations dx/dt = f(x) from mechanics; output y = x1.",
           "f is nonlinear in x (sines and cosines) but can be linearized about x = 0."},
          {"Press any key for the next page",
           "Linearization: with 1 m rods and 1 kg masses, dx/dt = Ax and y = c'x, where",
           "A is the matrix shown (entries 1, 2g, -4g, g, -2g) and c = (1 0 0 0 0 0)."},
          {"Press any key for the next page",
           "Observability: the matrix O = [c, A'c, A'(A'c), ...] of the linearized system",
           "has det[O] = {determinant}, not 0: the system is completely observable."},
          {"Press any key for the next page",
           "Asymptotic estimator: as the system is observable, gains l1...l6 can be chosen",
           "so that A+lc' has any six eigenvalues: the error e dies out as fast as wanted."},
          {"Press any key for the comparison of the two pendulums",
           "Solution: error eigenvalues {eigenvalues} 1/s give gains", "l1...l6 = {gains}."},
      }},
      .lesson_page_other = {"{press}", "Lesson page {page}.", ""},

      .host_keys = "F1 due volte: sottotitoli in italiano, F11 full screen, F12 bright, F10 mute",
      .typed_ahead_one = "1 key typed ahead will answer the next pause",
      .typed_ahead_many = "{count} keys typed ahead will answer the next pauses",
  };
  // The caller gets a reference, and Compose holds it while it builds the lines, so the table has
  // to be static: an ordinary local would be gone on return. It is built once, on the first call,
  // which the language makes safe between threads, and being const it can be shared by all later
  // captions without copying.
  return words;
}

}  // namespace morbi::cues
