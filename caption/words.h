// The words of the captions in one language: a table of line templates for every cue, the same
// shape for Italian and English, so that the captions are composed once (caption_of.cpp) and
// only the words differ. A "{name}" in a template stands for a value the composition supplies;
// every template may use {press} (the key-pause instruction), {yes_no} (the closing menu's) and
// {host_keys} (the window's own keys).
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "caption/cues.h"
#include "caption/keyed.h"

namespace morbi::cues {

/// A caption's three lines as templates: line 1 the instruction, lines 2 and 3 the context.
/// An empty template leaves its line out.
using Lines = std::array<std::string_view, 3>;

/// A phrase for each sphere (S1, S2), each quantity (position, velocity) and each code (0 left
/// or minus, 1 right or plus).
using SpherePhrases = std::array<std::array<std::array<std::string_view, 2>, 2>, 2>;

struct Words {
  // An amount of lire ({limit}, {winnings}, {stake}, {amount}) is followed by its unit.
  std::string_view lira;                    // after 1 and -1
  std::string_view lire;                    // after any other amount
  std::string_view under_a_cent;            // an amount above 0 that rounds to no cent, unit included
  std::string_view under_a_cent_below;      // the same below 0
  std::string_view under_half_a_lira;       // a result the screen's whole-lire field shows as 0
  std::string_view shown_as;                // {shown}: a result screen's figure where it differs
  std::array<std::string_view, 4> ordinal;  // after a place ending in 1, 2, 3 (not 11 to 13), any other
  std::string_view press;                   // "Press any key to continue"
  std::string_view yes_no;                  // only "S" or "s" is yes

  // Screens that wait for a key; {detail}: why the board was not reset.
  Keyed<PauseScreen, Lines> pause;
  // Moments that pass on the clock; {next}: what follows the title page.
  Keyed<Moment, Lines> moment;
  std::string_view next_introduction;
  std::string_view next_lesson;

  // {test}: the name of the test, the example's or "Test n of 4".
  std::string_view example_test;
  std::string_view scored_test;  // {number}: 1 to 4
  Lines hidden_run;
  Lines replay;  // {test}, {note}: the stake as staked_point says it, or nothing

  Lines name_entry_first;              // under the opening screen, the first game of the run
  Lines name_entry_again;              // another player's name
  std::string_view name_not_a_letter;  // line 1 after a key that is no letter: {typed}

  Lines test_listing;  // {number}, {question1}, {question2}

  // A question: {keys}, {question}, then {note} on line 3: its test and slot, or a refusal.
  Lines question_lines;
  std::array<std::string_view, 2> keys;                     // by quantity
  std::array<std::array<std::string_view, 2>, 2> question;  // by sphere, quantity
  std::string_view question_about;                          // {test}, {slot}
  std::array<std::string_view, 2> reply_rule;               // by quantity: "answer S or D"
  // A refused reply, by the question it answered (1 or 2): {reply}, {rule}; when empty, {rule}.
  std::array<std::string_view, 2> refused_reply;
  std::array<std::string_view, 2> refused_empty_reply;

  // The stake: {limit}, {winnings}, then {note} on line 3: the rule of the stake, or a refusal.
  Lines stake;
  std::string_view stake_rule;
  Keyed<NumberRefusal, std::string_view> stake_fault;  // {typed}, {limit}
  std::string_view stake_nothing_typed;                // any fault with an empty line: {limit}

  // Both replies taken: {answer1}, {answer2}, {staked}.
  Lines replay_ahead;
  SpherePhrases answer;             // what the player answered
  std::string_view staked_bet;      // {stake}
  std::string_view staked_example;  // the example test has no stake
  // A stake typed with a point before exactly three digits ("1.000"): {stake}, {meant} (1000).
  std::string_view staked_point;

  // The verdict: {head}, {effect}, {truths}.
  Lines verdict;
  std::array<std::string_view, 4> verdict_head;    // both right, first wrong, second wrong, both wrong
  std::array<std::string_view, 3> verdict_effect;  // won, lost, the example: {stake}, {winnings}
  SpherePhrases truth;                             // what the final state was
  // A position decided by less than a pixel, by sphere and code: a shorter phrase, then the note;
  // the note for both when both positions were.
  std::array<std::array<std::string_view, 2>, 2> truth_close;
  std::string_view by_less_than_a_pixel;
  std::string_view both_by_less_than_a_pixel;

  Lines winnings;  // {amount}
  Lines loss;      // {amount}
  Lines podium;    // {place}: the place as the language counts it

  // The leaderboard: {where}, then {saving} on line 3.
  Lines leaderboard;
  std::string_view placed;      // {place}, as for the podium
  std::string_view not_placed;  // the table without the player's place
  std::string_view saved;
  std::string_view not_saved;  // {reason}

  // Why a file of the leaderboard was not written, as the screen says it, and in these words.
  std::array<std::pair<std::string_view, std::string_view>, 12> file_faults;

  // Before line 3 of the next question, when an answer was neither yes nor N: {typed}.
  std::string_view menu_taken_as_no;
  Keyed<MenuAsk, Lines> menu;
  // The last line of the lesson's question and of the lesson's end when no reset question follows.
  std::string_view see_lesson_then_end;
  std::string_view lesson_end_then_end;

  // Pages 1 to 7; a figure the page prints is filled in from the page ({determinant},
  // {eigenvalues}, {gains}), never written here.
  std::array<Lines, 7> lesson_page;
  Lines lesson_page_other;  // {page}: a page outside 1 to 7

  // The window's own keys, which never reach the game, as the title's captions name them ({host_keys}):
  // F1 names the captions' other language in that language's own words.
  std::string_view host_keys;
  // The caption bar's last line while keys typed ahead wait for the pauses to come: one key, or
  // {count} of them.
  std::string_view typed_ahead_one;
  std::string_view typed_ahead_many;
  std::string_view keys_dropped;  // in place of a passing moment's line that says keys are kept

  // A line too wide for the bar says these words in their shorter form, one pair after the
  // other until it fits; its amounts and what the player typed stay as they are.
  std::array<std::pair<std::string_view, std::string_view>, 6> shorter_words;
};

/// Every table keyed by an enum has one row for each of its values, in order.
constexpr bool complete(const Words& w) {
  return w.pause.complete() && w.moment.complete() && w.stake_fault.complete() && w.menu.complete();
}

const Words& italian_words();
const Words& english_words();

}  // namespace morbi::cues
