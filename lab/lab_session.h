// What the student has chosen so far in the lab, screen by screen.
#pragma once

#include <string>
#include <vector>

#include "caption/lab_cues.h"

#include "lab/comparison_run.h"
#include "lab/estimator_gains.h"
#include "lab/observability.h"

namespace morbi::lab {

struct LabSession {
  const OutputChoice* output = nullptr;
  Observability seen;
  std::vector<Eigenvalue> wanted;
  Vector gains{};
  PrintedGains printed;
  const StartingStates* start = nullptr;
  const NoiseLevel* noise = nullptr;
  cues::LabModel model = cues::LabModel::Linear;  // the real pendulum
  bool f_to_menu = false;                         // F goes back to the menu of outputs
};

/// The caption's cue of a screen, with everything chosen so far.
cues::LabCue lab_cue(const LabSession& s, cues::LabScreen screen);

/// The screens, and FKey: F pressed, which asks before leaving or goes back to the menu of outputs.
enum class LabStep {
  Welcome,
  FKey,
  Leaving,
  Outputs,
  Observability,
  Eigenvalues,
  Gains,
  Start,
  Noise,
  Comparison,
  Leave
};

/// The noise levels of the menu in the unit of the session's output, for the screen.
std::string noise_menu_name(const LabSession& s, const NoiseLevel& n);

/// The live comparison of the session's choices; returns the screen that follows.
LabStep show_lab_comparison(Console& con, const LabSession& session);

}  // namespace morbi::lab
