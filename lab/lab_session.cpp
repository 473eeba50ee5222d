/*
 * Turns the session into the cue that a screen hands to the caption, rebuilt from the current
 * choices at each call and leaving the session unchanged. It can be asked for at any point of the
 * lab: without an output there is no measurement, and a run appears only once both start and noise
 * are chosen.
 */
#include "lab/lab_session.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lab/lab_screen_text.h"

namespace morbi::lab {

namespace {

std::optional<cues::LabMeasured> measured_of(const LabSession& s) {
  if (!s.output) return std::nullopt;
  std::vector<std::array<long long, 6>> hidden;
  // Copied number by number because int64_t is not long long on every platform.
  for (const IntRow& v : s.seen.hidden) hidden.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  return cues::LabMeasured{.output = s.output->output,
                           .rank = s.seen.rank,
                           .hidden = std::move(hidden),
                           .det = s.seen.rank == 6 ? determinant_text(s.seen) : "",
                           .noise_small = noise_amount(*noise_level('1'), output_unit(s.output->c), true),
                           .noise_large = noise_amount(*noise_level('2'), output_unit(s.output->c), true)};
}

cues::LabGains gains_of(const LabSession& s) {
  std::string slowest;
  const auto placed = placed_eigenvalues(s.wanted, s.seen.rank);
  if (!placed.empty()) {
    // The largest real part dies out slowest: of -4.8 and -5.3 it is -4.8.
    double most = placed[0].real();
    for (const Eigenvalue& z : placed) most = std::max(most, z.real());
    slowest = decimal_text(most, 2);
  }
  return {.digits = s.printed.digits,
          .miss = s.printed.miss > kPlacementTolerance ? decimal_text(s.printed.miss, 3) : "",
          .slowest = slowest};
}

}  // namespace

// Call it only once an output is chosen: the unit comes from its row, and s.output is not checked.
std::string noise_menu_name(const LabSession& s, const NoiseLevel& n) {
  return noise_name(n, output_unit(s.output->c));
}

cues::LabCue lab_cue(const LabSession& s, cues::LabScreen screen) {
  std::optional<cues::LabRun> run;
  if (s.start && s.noise)
    run = cues::LabRun{.start = s.start->start,
                       .noise = s.noise->level,
                       .within = "",
                       .model = s.model,
                       .off = "",
                       .growth = "",
                       .saved = "",
                       .unsaved = false};
  return {.screen = screen,
          .measured = measured_of(s),
          .gains = gains_of(s),
          .run = run,
          .refused = std::nullopt,
          .f_to_menu = s.f_to_menu};
}

}  // namespace morbi::lab
