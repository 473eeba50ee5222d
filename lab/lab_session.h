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
  bool game_pendulum = false;  // the real pendulum is the game's own
};

/// The caption's cue of a screen, with everything chosen so far.
cues::LabCue lab_cue(const LabSession& s, cues::LabScreen screen);

enum class LabStep { Welcome, Leaving, Outputs, Observability, Eigenvalues, Gains, Start, Noise, Comparison, Leave };

/// The noise levels of the menu in the unit of the session's output, for the screen.
std::string noise_menu_name(const LabSession& s, const NoiseLevel& n);

/// The live comparison of the session's choices; returns the screen that follows.
LabStep show_lab_comparison(Console& con, const LabSession& session);

}  // namespace morbi::lab
