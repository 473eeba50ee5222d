// What the program tells the player below the picture: one cue for each kind of moment in the
// game (a key pause on a given screen, a question, the stake, a verdict, a lesson page, …) with
// the values its caption needs. A cue becomes a caption in Italian and in English, from one
// table for each language; the console carries it to the host, which shows one of the two.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "caption/question_kind.h"
#include "console/console.h"
#include "console/type_ahead.h"

namespace morbi::cues {

// ---- Screens that wait for any key ----------------------------------------------------------

enum class PauseScreen : std::uint8_t {
  Invitation,       // "Hai  mai visto  il moto  libero ..." and "Eccolo:"
  FreeSwingOver,    // the free swing frozen at its last frame (time 2.05)
  Explanation,      // the diagram and its explanation of the system and the aim
  ExampleIntro,     // the example test's explanation on the graphics screen
  ExampleOver,      // "Questo  era un  semplice esempio, ..."
  LessonCover,      // the cover after the teacher has finished talking
  ComparisonStart,  // the real and the rebuilt pendulum with their starting vectors
  ComparisonOver,   // the comparison's last frame: the two pendulums agree
  LessonEnd,        // "FINE DELLA LEZIONE"
  ResetFailed,      // "Attenzione: classifica non azzerata" and why
  Count,
};
struct KeyPause {
  PauseScreen screen = PauseScreen::Invitation;
  std::string detail{};  // ResetFailed: the reason as the screen shows it ("(disco pieno)")
  // LessonEnd: the reset question is not asked (a class's board, --board-reset never), so the
  // program ends next.
  bool program_ends_next = false;
};

// ---- Moments that pass on the clock ---------------------------------------------------------

enum class Moment : std::uint8_t {
  TitleBox,         // the title box while the files load
  TitleMarch,       // the title page while the march plays
  TitlePage,        // the title page held a moment, the march skipped
  FreeSwing,        // the introduction's free swing, pendulum shown
  LessonTalk,       // the lesson's cover while the teacher talks
  Comparison,       // the real and the rebuilt pendulum moving side by side
  LessonFarewell,   // the falling tones under "FINE DELLA LEZIONE"
  TitleSilence,     // the title page for the march's time, with no sound to hear it by
  FarewellSilence,  // "FINE DELLA LEZIONE" for the falling tones' time, with no sound
  Count,
};
struct Passing {
  Moment moment = Moment::TitleMarch;
  bool lesson_next = false;  // the title march or page: the lesson follows, not the introduction
};

/// The hidden run of a test: only the cart is seen. Tests are numbered 1 to 4; the example game
/// played before them, which takes no stake, has the number 0 (kExampleTest).
struct HiddenRun {
  int test = 0;
};
/// The replay of the same motion with the pendulum shown.
struct Replay {
  int test = 0;
  float stake = 0;
  std::string stake_typed{};  // the stake as typed ("1.000"), CP437; empty when no stake was asked
};

// ---- The game -------------------------------------------------------------------------------

/// The name entry under "E' IL MOMENTO DI GIOCARE" (first: the opening screen is shown).
struct NameEntry {
  bool first_game = true;
  std::string not_a_letter{};  // the key just refused that is no letter (a digit, "-"), CP437; empty when none
};

/// The listing "TEST # n" of the two questions to come.
struct TestListing {
  int test = 1;
  std::array<QuestionKind, 2> asked{};
};

/// Why a reply to a question was not taken (both questions are then asked again).
struct RefusedReply {
  int slot = 1;          // the question it answered, 1 or 2
  QuestionKind asked{};  // what that question asked: the reason of the refusal depends on it
  std::string reply{};   // as typed (CP437 bytes turned to UTF-8 by the caption)
};

/// A question waiting for its reply: slot 1 (prompt on row 12) or 2 (row 16).
struct QuestionAsked {
  int test = 0;  // 0 for the example game
  int slot = 1;
  QuestionKind asked{};
  std::optional<RefusedReply> refused{};  // the reply just refused, on question 1 asked again
};

/// A stake refused, and why: the console's reasons for a number, OutOfRange also for 0 or less
/// and for more than 10000 ("20000", "-5").
struct RefusedStake {
  NumberRefusal fault = NumberRefusal::NotANumber;
  std::string typed{};
};
/// The stake prompt "Quanto scommetti ? ".
struct Stake {
  int test = 1;
  float winnings = 0;  // the lire won so far in this game, before this stake
  float limit = 10000;
  std::optional<RefusedStake> refused{};
};

/// "Bene, ora vediamo se hai ragione": both replies taken, the replay is next.
struct ReplayAhead {
  int test = 0;
  std::array<QuestionKind, 2> asked{};
  std::array<int, 2> answers{};  // 0 left or minus, 1 right or plus
  bool betting = false;
  float stake = 0;
  std::string stake_typed{};  // the stake as typed, CP437
};

/// The verdict under the replay's last frame, from the same final state.
struct Verdict {
  int test = 0;
  bool right = false;
  std::array<QuestionKind, 2> asked{};
  std::array<int, 2> answers{};  // 0 left or minus, 1 right or plus
  std::array<int, 2> truths{};
  bool betting = false;
  float stake = 0;
  float winnings = 0;  // W after the stake was settled
  // A position decided by less than a pixel: the sphere within half a screen pixel of its
  // vertical in the final state, by question.
  std::array<bool, 2> within_a_pixel{};
};

struct Winnings {
  float amount = 0;  // "Hai guadagnato ##### lire."
};
struct Loss {
  float amount = 0;  // "Hai perso ##### lire", as a positive amount
};

/// The podium's celebration for place 1, 2 or 3.
struct Podium {
  int place = 1;
};
/// The leaderboard table, with the player's place highlighted (0: none).
struct LeaderboardShown {
  int place = 0;
  std::string save_fault{};  // why the table was not saved, as the screen shows it; empty when saved
};

enum class MenuAsk : std::uint8_t { PlayAgain, AnotherPlayer, SeeLesson, ResetBoard, Count };
struct MenuQuestion {
  MenuAsk ask = MenuAsk::PlayAgain;
  // The answer to the question before, when it was neither yes nor a plain N but was taken as
  // no ("y", "si"), CP437; empty otherwise.
  std::string taken_as_no{};
  // SeeLesson: the reset question is not asked, so the program ends after this answer (and the
  // lesson, when it is yes).
  bool program_ends_next = false;
};

/// A figure a lesson page shows, by the name its caption knows it ("gains"), as the page
/// writes it ("-30.3, -323.65, ...").
struct PageFigure {
  std::string name{};
  std::string text{};
};
/// Page 1 to 7 of the lesson, with the figures its caption states, taken from what the page draws.
struct LessonPageShown {
  int page = 1;
  std::vector<PageFigure> figures{};
};

using Cue = std::variant<KeyPause, Passing, HiddenRun, Replay, NameEntry, TestListing, QuestionAsked, Stake,
                         ReplayAhead, Verdict, Winnings, Loss, Podium, LeaderboardShown, MenuQuestion, LessonPageShown>;

/// The cue's caption in both languages, with its kind and values.
Caption caption_of(const Cue& cue);

/// How the caption bar says that keys typed ahead wait for the next pauses, in both languages.
TypedAheadWords typed_ahead_words();

/// Makes the cue's caption the console's current one.
void say(Console& con, const Cue& cue);

}  // namespace morbi::cues
