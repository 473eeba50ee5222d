// The real pendulum and the estimator rebuilding it from the measured output, integrated side by
// side: every frame of the comparison with the error's size and how far apart, in pixels, the two
// pendulums stand on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "caption/lab_cues.h"
#include "lab/estimator_gains.h"

namespace morbi::lab {

/// Seconds between two frames of the comparison, and the frames of one run.
inline constexpr double kFrameSeconds = 0.05;
inline constexpr int kComparisonFrames = 160;  // 8 s
/// The screen's scale of the comparison, pixels a metre, and a rod's length, pixels.
inline constexpr double kPixelsPerMetre = 48;
inline constexpr double kRodLength = 50;

/// Where the two pendulums start.
struct StartingStates {
  char key = '1';
  cues::LabStart start = cues::LabStart::Lesson;  // what the caption calls it
  std::string_view italian;                       // as the screen lists it; the caption names it by its key
  Vector real{};
  Vector rebuilt{};
};
/// '1' the lesson's own, '2' a larger swing, '3' the estimator started at zero.
std::span<const StartingStates> starting_states();
const StartingStates* starting_state(char key);

/// The measurement noise: '0' none, '1' small, '2' large, uniform within +-amplitude.
struct NoiseLevel {
  char key = '0';
  cues::LabNoise level = cues::LabNoise::None;  // what the caption calls it
  std::string_view italian;                     // as the screen lists it; the caption names it by its key
  double amplitude = 0;
};
std::span<const NoiseLevel> noise_levels();
const NoiseLevel* noise_level(char key);

struct ComparisonFrame {
  double t = 0;
  Vector real{};
  Vector rebuilt{};
  double error = 0;   // |x^ - x| over the six components
  double pixels = 0;  // the largest distance of cart, S1 or S2 between the two pictures
};

struct ComparisonSetup {
  IntRow c{};
  Vector gains{};
  Vector real_start{};
  Vector rebuilt_start{};
  double noise_amplitude = 0;
  int frames = kComparisonFrames;
};

/// Frame 0 at t = 0, then one every 0.05 s; the noise comes from a generator seeded alike at
/// every run, so a replay shows the same motion.
std::vector<ComparisonFrame> run_comparison(const ComparisonSetup& setup);

/// The time from which the rebuilt pendulum stays within a pixel of the real one to the last
/// frame, or a negative value when it is not within a pixel at the end.
double time_within_a_pixel(const std::vector<ComparisonFrame>& frames);

}  // namespace morbi::lab
