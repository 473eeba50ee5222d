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
  LabLines unobservable;          // the observability screen otherwise: {output}, {rank}, {hidden}
  std::string_view gains_hidden;  // line 3 of the gains: {count} eigenvalues left to the pendulum
  std::string_view gains_short;   // line 3 of the gains: even {digits} digits move an eigenvalue by {miss}
  Keyed<LabNoise, std::string_view> noise_name;
  std::string_view within;  // {seconds}
  std::string_view never;   // the rebuilt pendulum never within a pixel

  Keyed<LabRefusal, std::string_view> refusal;  // {typed}
};

/// Every table keyed by an enum has one row for each of its values, in order.
constexpr bool complete(const LabWords& w) {
  return w.output.complete() && w.screen.complete() && w.noise_name.complete() && w.refusal.complete();
}

const LabWords& lab_italian_words();
const LabWords& lab_english_words();

}  // namespace morbi::cues
