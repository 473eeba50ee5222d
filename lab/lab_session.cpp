#include "lab/lab_session.h"

#include <algorithm>

#include "lab/lab_screen_text.h"

namespace morbi::lab {

cues::LabCue lab_cue(const LabSession& s, cues::LabScreen screen) {
  cues::LabCue cue;
  cue.screen = screen;
  if (s.output) {
    cue.output = s.output->key - '0';
    cue.rank = s.seen.rank;
    for (const IntRow& v : s.seen.hidden) cue.hidden.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    if (s.seen.rank == 6) cue.det = determinant_text(s.seen);
  }
  cue.digits = s.printed.digits;
  if (s.printed.miss > kPlacementTolerance) cue.miss = decimal_text(s.printed.miss, 2);
  const auto placed = placed_eigenvalues(s.wanted, s.seen.rank);
  if (!placed.empty()) {
    double slowest = placed[0].real();
    for (const Eigenvalue& z : placed) slowest = std::max(slowest, z.real());
    cue.slowest = decimal_text(slowest, 2);
  }
  if (s.start) cue.start = s.start->key - '0';
  if (s.noise) cue.noise = s.noise->key - '0';
  return cue;
}

}  // namespace morbi::lab
