// The words of the lab's captions in one language. A "{name}" in a line stands for a value of
// the cue; an empty line is left out.
#pragma once

#include <array>
#include <string_view>

#include "caption/keyed.h"
#include "caption/lab_cues.h"

namespace morbi::cues {

using LabLines = std::array<std::string_view, 3>;

/// What cannot be told, as a sentence names it.
struct LabHiddenWords {
  std::array<std::string_view, 6> component;  // x1 ... x6
  std::string_view one;                       // {what} cannot be told
  std::string_view two;                       // {what}: two or more, joined, cannot be told
  std::string_view combination;               // {vector} cannot be told
  std::string_view joined;                    // "{first} and {second}" (two's pieces)
};

struct LabWords {
  Keyed<LabOutput, std::string_view> output;  // what is measured, as a sentence names it
  LabHiddenWords hidden;

  // Each screen's lines. Observability: when the output tells the whole state, {output}, {det};
  // Gains: {digits}, {slowest}; Comparison: {output}, {noise}; ComparisonOver: {within} on line
  // 2, {hidden} on line 3 when the rebuilt pendulum never catches up.
  Keyed<LabScreen, LabLines> screen;
  LabLines unobservable;              // the observability screen otherwise: {output}, {rank}, {hidden}
  std::string_view gains_hidden;      // line 3 of the gains: {count} eigenvalues left to the pendulum
  std::string_view gains_hidden_one;  // the same when the count is 1
  std::string_view gains_short;       // line 3 of the gains: even {digits} digits move an eigenvalue by {miss}
  Keyed<LabNoise, std::string_view> noise_name;
  std::string_view within;         // {seconds}
  std::string_view never;          // the rebuilt pendulum never within a pixel for long
  std::string_view linear;         // line 2 of the comparison: the real pendulum is the lab's linear model
  std::string_view game;           // the same, for the game's own pendulum
  std::string_view game_off;       // line 3 at the end with the game's pendulum: why they stay {off} pixels apart
  std::string_view nonlinear;      // the same, for the full equations' pendulum
  std::string_view nonlinear_off;  // line 3 at the end with it: why the estimator stays {off} pixels off
  std::string_view f_leaves;       // the end of a line that offers F to leave
  std::string_view f_menu;         // the same where F goes back to the menu of outputs
  std::string_view grew;           // line 2 at the end of an error that grows: {growth} times
  std::string_view saved;          // line 3 after E: the run written to {file}
  std::string_view unsaved;        // line 3 after E: nothing could be written
  std::string_view downloaded;     // line 3 after E in the page: the run downloaded as {file}

  Keyed<LabRefusal, std::string_view> refusal;  // {typed}
};

/// Every table keyed by an enum has one row for each of its values, in order.
constexpr bool complete(const LabWords& w) {
  return w.output.complete() && w.screen.complete() && w.noise_name.complete() && w.refusal.complete();
}

const LabWords& lab_italian_words();
const LabWords& lab_english_words();

}  // namespace morbi::cues
