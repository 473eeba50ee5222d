// The observer lab's captions: one cue for each of its screens, with the values its caption
// needs, composed in Italian and in English from each language's words (lab_words_*.cpp). The
// lab's own menus carry these keys, so the caption names a choice by the same value the lab
// chose it by.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morbi {
class Console;
struct Caption;  // console/caption.h, for those who read the caption composed
}  // namespace morbi

namespace morbi::cues {

enum class LabScreen : std::uint8_t {
  Welcome,         // what the lab lets the class try, and its keys
  Outputs,         // the menu of what is measured
  Observability,   // c, the rank of O, det O or what cannot be told
  Eigenvalues,     // the error eigenvalues typed, or a speed
  Gains,           // l1 ... l6 and the eigenvalues their printed digits give
  Start,           // where the two pendulums start
  Noise,           // the noise on the measurement
  Comparison,      // the two pendulums moving, the error plotted beneath
  ComparisonOver,  // the last frame, with the time within a pixel
  Growing,         // the warning before an error that grows
  Leaving,         // F pressed: leave the lab?
  Count
};

/// What is measured: the menu's entries 1 to 9, in the menu's order.
enum class LabOutput : std::uint8_t {
  CartPosition,
  Rod1Angle,
  Rod2Angle,
  CartVelocity,
  Rod1AngularVelocity,
  Rod2AngularVelocity,
  AnglesAdded,  // x3 + x5
  S1Position,   // x1 + x3, S1's horizontal position
  S1Velocity,   // x2 + x4
  Count
};

/// Where the two pendulums start: the menu's entries 1 to 3.
enum class LabStart : std::uint8_t {
  Lesson,      // the lesson's own
  WiderSwing,  // a larger swing of the real one
  FromZero,    // the estimator starting from zero
  Count
};

/// Which real pendulum the estimator is set beside.
enum class LabModel : std::uint8_t {
  Linear,     // the lab's linear model, in fine steps
  Game,       // the game's own: its linearized equations in its steps
  Nonlinear,  // the full equations of motion
  Count
};

/// The noise on the measurement: the menu's entries 0 to 2.
enum class LabNoise : std::uint8_t { None, Small, Large, Count };

/// Why a line typed on a lab screen was not taken.
enum class LabRefusal : std::uint8_t {
  NotAChoice,   // a menu line that is none of its digits
  NotANumber,   // an eigenvalue that is no number
  WrongCount,   // not six eigenvalues
  NotDecaying,  // a speed of 0
  TooFast,      // beyond 100 per second
  TooSlow,      // a real part nearer 0 than the screen's digits show
  Count
};

/// What the chosen output shows of the pendulum.
struct LabMeasured {
  LabOutput output = LabOutput::CartPosition;
  int rank = 6;                                  // of the observability matrix
  std::vector<std::array<long long, 6>> hidden;  // the directions that cannot be told
  std::string det;                               // det O as the screen prints it ("16 g^6 = 14173478.1")
  std::string noise_small;                       // the noise levels in the output's unit ("1 mm", "0.1°")
  std::string noise_large;
};

/// The estimator's gains as printed.
struct LabGains {
  int digits = 0;       // significant digits printed
  std::string miss;     // how far even those digits leave an eigenvalue, 1/s; "" when close enough
  std::string slowest;  // the slowest eigenvalue placed, as printed ("-5"); "" before any is placed
};

/// The comparison run chosen.
struct LabRun {
  LabStart start = LabStart::Lesson;
  LabNoise noise = LabNoise::None;
  std::string within;                 // at its end: seconds from which the rebuilt pendulum is within a pixel; "" never
  LabModel model = LabModel::Linear;  // the real pendulum
  std::string off;          // at its end, with the game's or the full pendulum: the pixels apart over the last second
  std::string growth;       // at its end, for an error that grows: how many times larger it ends ("" else)
  std::string saved;        // after E: the file the run was written to ("laboratorio-1.csv")
  bool unsaved = false;     // after E: nothing could be written
  bool downloaded = false;  // after E: the run offered as a download rather than kept in a folder
};

/// A line refused, and what was typed (WrongCount: the count read).
struct LabRefused {
  LabRefusal why = LabRefusal::NotAChoice;
  std::string typed;
};

/// The screens from Observability on name the output measured, and the comparison's screens the
/// run; a cue of those screens without them is a fault of the caller, and lab_caption throws
/// std::logic_error rather than caption a choice the student never made.
struct LabCue {
  LabScreen screen = LabScreen::Outputs;
  std::optional<LabMeasured> measured;  // once an output is chosen
  LabGains gains;
  std::optional<LabRun> run;  // once the start and the noise are chosen
  std::optional<LabRefused> refused;
  bool f_to_menu = false;  // F goes back to the menu of outputs rather than asking to leave
};

/// The cue's caption in both languages.
Caption lab_caption(const LabCue& cue);

/// Makes the cue's caption the console's current one.
void say(Console& con, const LabCue& cue);

}  // namespace morbi::cues
