// The observer lab's captions: one cue for each of its screens, with the values its caption
// needs, composed in Italian and in English from each language's words (lab_words_*.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

namespace morbi::cues {

enum class LabScreen : std::uint8_t {
  Outputs,         // the menu of what is measured
  Observability,   // c, the rank of O, det O or what cannot be told
  Eigenvalues,     // the error eigenvalues typed, or a speed
  Gains,           // l1 ... l6 and the eigenvalues their printed digits give
  Start,           // where the two pendulums start
  Noise,           // the noise on the measurement
  Comparison,      // the two pendulums moving, the error plotted beneath
  ComparisonOver,  // the last frame, with the time within a pixel
};

enum class LabRefusal : std::uint8_t {
  None,
  NotAChoice,   // a menu line that is none of its digits
  NotANumber,   // an eigenvalue that is no number
  WrongCount,   // not six eigenvalues
  NotDecaying,  // a real part of 0 or more
  TooFast,      // beyond 100 per second
};

struct LabCue {
  LabScreen screen = LabScreen::Outputs;
  int output = 0;                                // the menu's entry measured, 1 to 9 (0 before the choice)
  int rank = 6;                                  // of the observability matrix
  std::vector<std::array<long long, 6>> hidden;  // the directions that cannot be told
  std::string det;                               // det O as the screen prints it ("16 g^6 = 14173478.1")
  int digits = 0;                                // of the printed gains
  std::string miss;     // how far even those digits leave an eigenvalue, 1/s; "" when close enough
  std::string slowest;  // the slowest eigenvalue placed, as printed ("-5")
  int start = 1;        // 1 to 3
  int noise = 0;        // 0 to 2
  std::string within;   // seconds from which the rebuilt pendulum is within a pixel; "" never
  LabRefusal refusal = LabRefusal::None;
  std::string typed;  // what was refused (WrongCount: the count read)
};

/// The cue's caption in both languages.
Caption lab_caption(const LabCue& cue);

/// Makes the cue's caption the console's current one.
void say(Console& con, const LabCue& cue);

}  // namespace morbi::cues
