// What the student has chosen so far in the lab, screen by screen.
#pragma once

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
};

/// The caption's cue of a screen, with everything chosen so far.
cues::LabCue lab_cue(const LabSession& s, cues::LabScreen screen);

enum class LabStep { Outputs, Observability, Eigenvalues, Gains, Start, Noise, Comparison, Leave };

/// The live comparison of the session's choices; returns the screen that follows.
LabStep show_lab_comparison(Console& con, const LabSession& session);

}  // namespace morbi::lab
