// The words of the lab's captions in one language. A "{name}" in a line stands for a value of
// the cue; an empty line is left out.
#pragma once

#include <array>
#include <string_view>

#include "caption/keyed.h"
#include "caption/lab_cues.h"

namespace morbi::cues {

using LabLines = std::array<std::string_view, 3>;

struct LabWords {
  Keyed<LabOutput, std::string_view> output;  // what is measured, as a sentence names it
  std::array<std::string_view, 6> component;  // x1 ... x6 as a sentence names them
  std::string_view hidden_one;                // {what} cannot be told
  std::string_view hidden_two;                // {what}: two or more, joined, cannot be told
  std::string_view hidden_combination;        // {vector} cannot be told
  std::string_view joined;                    // "{first} e {second}" (hidden_two's pieces)

  LabLines outputs;
  LabLines observable;    // {output}, {det}
  LabLines unobservable;  // {output}, {rank}, {hidden}
  LabLines eigenvalues;
  LabLines gains;                 // {digits}, {slowest}
  std::string_view gains_hidden;  // {count} eigenvalues left to the pendulum
  std::string_view gains_short;   // even {digits} digits move an eigenvalue by {miss}
  LabLines start;
  LabLines noise;
  Keyed<LabNoise, std::string_view> noise_name;
  LabLines comparison;       // {output}, {noise}
  LabLines comparison_over;  // {within} line 2, {hidden} line 3 when it never catches up
  std::string_view within;   // {seconds}
  std::string_view never;    // the rebuilt pendulum never within a pixel

  Keyed<LabRefusal, std::string_view> refusal;  // {typed}
};

/// Every table keyed by an enum has one row for each of its values, in order.
constexpr bool complete(const LabWords& w) {
  return w.output.complete() && w.noise_name.complete() && w.refusal.complete();
}

const LabWords& lab_italian_words();
const LabWords& lab_english_words();

}  // namespace morbi::cues
