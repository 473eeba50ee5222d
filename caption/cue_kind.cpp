/*
 * Writes a cue as one line of text: a word or two for its kind, then mostly key=value fields
 * separated by spaces. kind_of hands the variant to std::visit, which calls the overload of Kind
 * for the type it holds. The overloads share the helpers for numbers, pairs and questions, and the
 * tables that turn enumerators into words. Details such as a refusal or a fault are added only
 * when the cue has them, so their absence carries meaning too.
 */
#include "caption/cue_kind.h"

#include "caption/keyed.h"
#include "caption/typed_text.h"
#include "console/float_text.h"

namespace morbi::cues {
namespace {

std::string number(float value) { return float_to_fixed(value); }

// The text starts without a space, so callers supply the one before it. A question that is not
// about sphere 1 is written as sphere 2, and one that does not ask a position as velocity.
std::string asked_text(QuestionKind a) {
  return std::string("sphere=") + (about_sphere1(a) ? "1" : "2") +
         " asks=" + (is_position(a) ? "position" : "velocity");
}

// These words go straight into the line that tests and tools read, so rewording one changes that
// output. The same holds for the tables below.
constexpr Keyed<PauseScreen, const char*> kScreenNames{{{
    {PauseScreen::Invitation, "invitation"},
    {PauseScreen::FreeSwingOver, "free-swing-over"},
    {PauseScreen::Explanation, "explanation"},
    {PauseScreen::ExampleIntro, "example-intro"},
    {PauseScreen::ExampleOver, "example-over"},
    {PauseScreen::LessonCover, "lesson-cover"},
    {PauseScreen::ComparisonStart, "comparison-start"},
    {PauseScreen::ComparisonOver, "comparison-over"},
    {PauseScreen::LessonEnd, "lesson-end"},
    {PauseScreen::ResetFailed, "reset-failed"},
}}};
static_assert(kScreenNames.complete());

constexpr Keyed<Moment, const char*> kMomentNames{{{
    {Moment::TitleBox, "title-box"},
    {Moment::TitleMarch, "title-march"},
    {Moment::TitlePage, "title-page"},
    {Moment::FreeSwing, "free-swing"},
    {Moment::LessonTalk, "lesson-talk"},
    {Moment::Comparison, "comparison"},
    {Moment::LessonFarewell, "lesson-farewell"},
    {Moment::TitleSilence, "title-silence"},
    {Moment::FarewellSilence, "farewell-silence"},
}}};
static_assert(kMomentNames.complete());

constexpr Keyed<NumberRefusal, const char*> kFaultNames{{{
    {NumberRefusal::NotANumber, "not-a-number"},
    {NumberRefusal::DecimalMark, "decimal-mark"},
    {NumberRefusal::OutOfRange, "out-of-range"},
    {NumberRefusal::ThousandsMark, "thousands-mark"},
}}};
static_assert(kFaultNames.complete());

constexpr Keyed<MenuAsk, const char*> kMenuNames{{{
    {MenuAsk::PlayAgain, "play-again"},
    {MenuAsk::AnotherPlayer, "another-player"},
    {MenuAsk::SeeLesson, "see-lesson"},
    {MenuAsk::ResetBoard, "reset-board"},
}}};
static_assert(kMenuNames.complete());

// Joins the values for the two questions in question order without a space, so a pair stays one
// field: {0, 1} gives "0,1".
std::string two(const std::array<int, 2>& v) { return std::to_string(v[0]) + "," + std::to_string(v[1]); }

// There is no catch-all overload, so a type added to Cue without one here fails to compile. Some
// members are left out of the text, among them program_ends_next, a replay's stake and a lesson
// page's figures; cues that differ only there give the same line.
struct Kind {
  std::string operator()(const KeyPause& c) const {
    std::string s = std::string("key-pause screen=") + kScreenNames[c.screen];
    if (!c.detail.empty()) s += " detail=" + typed_as_utf8(c.detail);
    return s;
  }
  std::string operator()(const Passing& c) const {
    return std::string("passing moment=") + kMomentNames[c.moment] + (c.lesson_next ? " next=lesson" : "");
  }
  std::string operator()(const HiddenRun& c) const { return "hidden-run test=" + std::to_string(c.test); }
  std::string operator()(const Replay& c) const { return "replay test=" + std::to_string(c.test); }
  std::string operator()(const NameEntry& c) const {
    std::string s = std::string("name-entry first-game=") + (c.first_game ? "yes" : "no");
    if (!c.not_a_letter.empty()) s += " not-a-letter=" + typed_as_utf8(c.not_a_letter);
    return s;
  }
  std::string operator()(const TestListing& c) const {
    return "test-listing test=" + std::to_string(c.test) + " first: " + asked_text(c.asked[0]) +
           " second: " + asked_text(c.asked[1]);
  }
  std::string operator()(const QuestionAsked& c) const {
    std::string s =
        "question test=" + std::to_string(c.test) + " slot=" + std::to_string(c.slot) + " " + asked_text(c.asked);
    // refused-slot can differ from slot: after a bad reply to question 2, question 1 is asked
    // again, which gives "slot=1" and later "refused-slot=2". The brackets show where the typed
    // reply begins and ends, even when it holds spaces.
    if (c.refused)
      s += " refused-slot=" + std::to_string(c.refused->slot) + " refused=[" + typed_as_utf8(c.refused->reply) + "]";
    return s;
  }
  std::string operator()(const Stake& c) const {
    std::string s =
        "stake test=" + std::to_string(c.test) + " winnings=" + number(c.winnings) + " limit=" + number(c.limit);
    if (c.refused)
      s +=
          std::string(" refused=") + kFaultNames[c.refused->fault] + " typed=[" + typed_as_utf8(c.refused->typed) + "]";
    return s;
  }
  std::string operator()(const ReplayAhead& c) const {
    // The stake is written even when betting is "no", so the line has the same fields in both
    // cases.
    return "replay-ahead test=" + std::to_string(c.test) + " answers=" + two(c.answers) +
           " betting=" + (c.betting ? "yes" : "no") + " stake=" + number(c.stake);
  }
  std::string operator()(const Verdict& c) const {
    // The pixel field appears when at least one question was that close, and then covers both:
    // true for the first and false for the second give "within-a-pixel=1,0".
    return "verdict test=" + std::to_string(c.test) + " right=" + (c.right ? "yes" : "no") +
           " first: " + asked_text(c.asked[0]) + " second: " + asked_text(c.asked[1]) + " answers=" + two(c.answers) +
           " truths=" + two(c.truths) + " betting=" + (c.betting ? "yes" : "no") + " stake=" + number(c.stake) +
           " winnings=" + number(c.winnings) +
           (c.within_a_pixel[0] || c.within_a_pixel[1]
                ? " within-a-pixel=" + two({c.within_a_pixel[0] ? 1 : 0, c.within_a_pixel[1] ? 1 : 0})
                : "");
  }
  std::string operator()(const Winnings& c) const { return "winnings amount=" + number(c.amount); }
  std::string operator()(const Loss& c) const { return "loss amount=" + number(c.amount); }
  std::string operator()(const Podium& c) const { return "podium place=" + std::to_string(c.place); }
  std::string operator()(const LeaderboardShown& c) const {
    // Place 0, which means no highlighted player, is written as "place=0" and not left out.
    std::string s = "leaderboard place=" + std::to_string(c.place);
    if (!c.save_fault.empty()) s += " save-fault=" + typed_as_utf8(c.save_fault);
    return s;
  }
  std::string operator()(const MenuQuestion& c) const {
    std::string s = std::string("menu-question ask=") + kMenuNames[c.ask];
    if (!c.taken_as_no.empty()) s += " taken-as-no=" + typed_as_utf8(c.taken_as_no);
    return s;
  }
  std::string operator()(const LessonPageShown& c) const { return "lesson-page page=" + std::to_string(c.page); }
};

}  // namespace

// std::visit throws std::bad_variant_access if an earlier exception left the cue without a value.
std::string kind_of(const Cue& cue) { return std::visit(Kind{}, cue); }

}  // namespace morbi::cues
