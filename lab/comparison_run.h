// The real pendulum and the estimator rebuilding it from the measured output, integrated side by
// side: every frame of the comparison with the error's size and how far apart, in pixels, the two
// pendulums stand on the screen.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "caption/lab_cues.h"
#include "lab/estimator_gains.h"
#include "sim/pendulum.h"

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

/// What an output measures, by the unit it comes in: a length or an angle, or their rates.
enum class OutputUnit : std::uint8_t { Metres, Degrees, MetresPerSecond, DegreesPerSecond };
/// The unit of y = c x for an output of the menu (positions only or velocities only; x1 and x2
/// make it a length, the angles alone an angle).
OutputUnit output_unit(const IntRow& c);

/// The measurement noise: '0' none, '1' small, '2' large, uniform within +-amplitude in the
/// output's own unit: `metres` for a length (and m/s for its rate), `degrees` for an angle (and
/// degrees/s).
struct NoiseLevel {
  char key = '0';
  cues::LabNoise level = cues::LabNoise::None;  // what the caption calls it
  std::string_view italian;                     // as the screen lists it; the caption names it by its key
  double amplitude = 0;                         // m, for a length
  double degrees = 0;                           // for an angle
};
std::span<const NoiseLevel> noise_levels();
const NoiseLevel* noise_level(char key);
/// The noise's amplitude in the state's units (m, rad, m/s, rad/s) for an output of this unit.
double noise_amplitude(const NoiseLevel& n, OutputUnit unit);
/// The amplitude as the screen writes it ("1 mm", "0.1 gradi/s"), and as the caption does,
/// in symbols both languages read ("1 mm", "0.1°/s"); "" for no noise.
std::string noise_amount(const NoiseLevel& n, OutputUnit unit, bool symbols = false);
/// The menu's line: "grande (1 cm)", "nessuno".
std::string noise_name(const NoiseLevel& n, OutputUnit unit);

/// Where a cart further than these (m) is drawn: at the edge of its half, so it stays in sight.
inline constexpr double kLeftmost = -2.6;
inline constexpr double kRightmost = 0.3;
/// The cart's position as drawn.
double drawn_position(double x);

struct ComparisonFrame {
  double t = 0;
  Vector real{};
  Vector rebuilt{};
  double measured = 0;  // y = c x of the real pendulum, noise included, as the estimator hears it
  double noise = 0;     // the noise on it
  double error = 0;     // |x^ - x| over the six components
  double pixels = 0;    // the largest distance, in pixels, of pivot, S1 or S2 from its twin
};

/// How far apart two drawn pendulums stand: the largest of the distances (in the plane, in
/// pixels) between the pivot, S1 and S2 of the one and the same point of the other, the
/// rebuilt picture moved back by the width between the two halves.
double pixel_distance(const Vector& real, const Vector& rebuilt);

struct ComparisonSetup {
  IntRow c{};
  Vector gains{};
  Vector real_start{};
  Vector rebuilt_start{};
  double noise_amplitude = 0;
  int frames = kComparisonFrames;
  /// With these, the real pendulum is the game's own: the game's equations stepped by the
  /// game's integrator, one step a frame; without, the lab's model in fine steps.
  std::optional<GillCoefficients> game_steps;
  /// With this, the real pendulum follows the full equations of motion (nonlinear_pendulum.h),
  /// stepped by Gill's step in double precision, kNonlinearStep at a time.
  bool nonlinear = false;
};

/// An error larger than this (m and rad together) is held where it is: an estimator that
/// grows is shown growing, not overflowing.
inline constexpr double kLargestError = 1e6;

/// Frame 0 at t = 0, then one every 0.05 s; the noise comes from a generator seeded alike at
/// every run, so a replay shows the same motion.
std::vector<ComparisonFrame> run_comparison(const ComparisonSetup& setup);

/// How long the two must stay within a pixel, to the last frame, to be called together, s.
inline constexpr double kWithinAtLeast = 1;

/// The time from which the rebuilt pendulum stays within a pixel of the real one to the last
/// frame, when that lasts at least kWithinAtLeast; else a negative value.
double time_within_a_pixel(const std::vector<ComparisonFrame>& frames);

/// The error's size at the end over its size at the start (0 when it started at 0).
double error_growth(const std::vector<ComparisonFrame>& frames);

}  // namespace morbi::lab
