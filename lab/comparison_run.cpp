#include "lab/comparison_run.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "caption/keyed.h"
#include "console/random.h"
#include "lab/nonlinear_pendulum.h"
#include "sim/model.h"

namespace morbi::lab {
namespace {

// The lesson's comparison starts from these: the real pendulum with rod 2 at 75 degrees and a
// total momentum of nearly zero, the estimator with both rods at -45 degrees.
constexpr Vector kLessonReal{-1.220390244746177,  0.2476882881880916, -0.004608919547714259,
                             0.18715144005040374, 1.3088733638738348, -1.1165350444779834};
constexpr Vector kLessonRebuilt{0, 0, -0.785, 0, -0.785, 0};
// A larger swing: both rods far out, at rest, so the cart does not wander away.
constexpr Vector kWideReal{-0.6, 0, 0.7, 0, -1.0, 0};

constexpr StartingStates kStarts[] = {
    {'1', cues::LabStart::Lesson, "quello della lezione", kLessonReal, kLessonRebuilt},
    {'2', cues::LabStart::WiderSwing, "un'oscillazione piu' ampia", kWideReal, kLessonRebuilt},
    {'3', cues::LabStart::FromZero, "stimatore da zero", kLessonReal, Vector{}},
};

constexpr NoiseLevel kNoise[] = {
    {'0', cues::LabNoise::None, "nessuno", 0, 0},
    {'1', cues::LabNoise::Small, "piccolo", 0.001, 0.1},
    {'2', cues::LabNoise::Large, "grande", 0.01, 1},
};
constexpr double kRadiansPerDegree = M_PI / 180;

// Both menus list their entries by key, each with the caption's name of the same place.
static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kStarts); ++i)
        if (kStarts[i].key != static_cast<char>('1' + i) || kStarts[i].start != static_cast<cues::LabStart>(i))
          return false;
      for (std::size_t i = 0; i < std::size(kNoise); ++i)
        if (kNoise[i].key != static_cast<char>('0' + i) || kNoise[i].level != static_cast<cues::LabNoise>(i))
          return false;
      return std::size(kStarts) == cues::kCount<cues::LabStart> && std::size(kNoise) == cues::kCount<cues::LabNoise>;
    }(),
    "the menu of starts or of noise misses an entry or has one out of order");

// Fine steps inside a frame: the fastest error the lab allows, 100/s, stays well inside the
// stable range of Runge-Kutta at this step.
constexpr int kStepsPerFrame = 20;
// The full equations' steps in a frame; the estimator's fine steps fall evenly into them.
constexpr int kNonlinearStepsPerFrame = 20;
static_assert(kStepsPerFrame % kNonlinearStepsPerFrame == 0);
static_assert(kNonlinearStep * kNonlinearStepsPerFrame == kFrameSeconds);
constexpr unsigned kNoiseSeed = 2718;

struct Pair {
  Vector real{};
  Vector rebuilt{};
};

// y = c x, added to `start` term by term in the order of the state.
double output_of(const IntRow& c, const Vector& x, double start = 0) {
  double y = start;
  for (int j = 0; j < 6; ++j) y += static_cast<double>(c[j]) * x[j];
  return y;
}

Vector model_slope(const Matrix& a, const Vector& x) {
  Vector d{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) d[i] += a[i][j] * x[j];
  return d;
}

// The estimator hears the output all the time, with the noise of the current frame on it. With
// the lab's model the real pendulum moves along in the same steps; with the game's (real not
// stepped here) the output comes from `heard` instead.
Pair slope(const Matrix& a, const ComparisonSetup& s, double noise, const Pair& p, const double* heard) {
  Pair d;
  const double measured = heard ? *heard + noise : output_of(s.c, p.real, noise);
  const double seen = output_of(s.c, p.rebuilt);
  if (!heard) d.real = model_slope(a, p.real);
  d.rebuilt = model_slope(a, p.rebuilt);
  for (int i = 0; i < 6; ++i) d.rebuilt[i] += s.gains[i] * (seen - measured);
  return d;
}

Pair moved(const Pair& p, const Pair& d, double h) {
  Pair out = p;
  for (int i = 0; i < 6; ++i) {
    out.real[i] += h * d.real[i];
    out.rebuilt[i] += h * d.rebuilt[i];
  }
  return out;
}

ComparisonFrame frame_of(double t, const Pair& p, double measured, double noise) {
  ComparisonFrame f{t, p.real, p.rebuilt, measured, noise, 0, pixel_distance(p.real, p.rebuilt)};
  for (int i = 0; i < 6; ++i) f.error += (p.rebuilt[i] - p.real[i]) * (p.rebuilt[i] - p.real[i]);
  f.error = std::sqrt(f.error);
  return f;
}

}  // namespace

std::span<const StartingStates> starting_states() { return kStarts; }
const StartingStates* starting_state(char key) {
  for (const StartingStates& s : kStarts)
    if (s.key == key) return &s;
  return nullptr;
}

std::span<const NoiseLevel> noise_levels() { return kNoise; }
const NoiseLevel* noise_level(char key) {
  for (const NoiseLevel& n : kNoise)
    if (n.key == key) return &n;
  return nullptr;
}

OutputUnit output_unit(const IntRow& c) {
  const bool rate = c[1] != 0 || c[3] != 0 || c[5] != 0;
  const bool length = c[0] != 0 || c[1] != 0;
  if (length) return rate ? OutputUnit::MetresPerSecond : OutputUnit::Metres;
  return rate ? OutputUnit::DegreesPerSecond : OutputUnit::Degrees;
}

double noise_amplitude(const NoiseLevel& n, OutputUnit unit) {
  const bool angle = unit == OutputUnit::Degrees || unit == OutputUnit::DegreesPerSecond;
  return angle ? n.degrees * kRadiansPerDegree : n.amplitude;
}

std::string noise_amount(const NoiseLevel& n, OutputUnit unit, bool symbols) {
  if (n.amplitude == 0) return "";
  const bool rate = unit == OutputUnit::MetresPerSecond || unit == OutputUnit::DegreesPerSecond;
  std::string text;
  if (unit == OutputUnit::Metres || unit == OutputUnit::MetresPerSecond)
    text =
        n.amplitude < 0.01 ? decimal_text(n.amplitude * 1000, 3) + " mm" : decimal_text(n.amplitude * 100, 3) + " cm";
  else text = decimal_text(n.degrees, 3) + (symbols ? "°" : n.degrees == 1 ? " grado" : " gradi");
  return text + (rate ? "/s" : "");
}

std::string noise_name(const NoiseLevel& n, OutputUnit unit) {
  const std::string amount = noise_amount(n, unit);
  return std::string(n.italian) + (amount.empty() ? "" : " (" + amount + ")");
}

double drawn_position(double x) { return std::clamp(x, kLeftmost, kRightmost); }

double pixel_distance(const Vector& x, const Vector& y) {
  // The points as drawn: the pivot where the cart's drawn position puts it, each rod 50 pixels.
  const auto points = [](const Vector& s) {
    const double pivot = drawn_position(s[kCartPosition]) * kPixelsPerMetre;
    const double s1x = pivot + kRodLength * std::sin(s[kRod1Angle]), s1y = kRodLength * std::cos(s[kRod1Angle]);
    return std::array<std::array<double, 2>, 3>{
        {{pivot, 0},
         {s1x, s1y},
         {s1x + kRodLength * std::sin(s[kRod2Angle]), s1y + kRodLength * std::cos(s[kRod2Angle])}}};
  };
  const auto p = points(x), q = points(y);
  double most = 0;
  for (int i = 0; i < 3; ++i) most = std::max(most, std::hypot(p[i][0] - q[i][0], p[i][1] - q[i][1]));
  return most;
}

std::vector<ComparisonFrame> run_comparison(const ComparisonSetup& setup) {
  const Matrix a = pendulum_matrix();
  Random noise;
  noise.seed(kNoiseSeed);
  Pair p{setup.real_start, setup.rebuilt_start};
  // The game's pendulum keeps its own single-precision state and Gill's accumulators.
  const PhysicalParams game_params;
  PendulumState game_state;
  RunData game_run;
  for (int i = 0; i < 6; ++i) game_state.x[i] = static_cast<float>(setup.real_start[i]);
  if (setup.game_steps)
    for (int i = 0; i < 6; ++i) p.real[i] = game_state.x[i];
  // The full equations' pendulum starts where the lab's does, in double precision.
  std::optional<NonlinearPendulum> full;
  if (setup.nonlinear) full.emplace(game_cart_pendulum(), setup.real_start);

  std::vector<ComparisonFrame> frames{frame_of(0, p, output_of(setup.c, p.real), 0)};
  const double h = kFrameSeconds / kStepsPerFrame;
  bool held = false;
  for (int n = 1; n <= setup.frames; ++n) {
    // One draw of the noise for each frame, held until the next; the two pendulums are stepped
    // together, since the estimator's correction follows the real one's output.
    const double noise_now = setup.noise_amplitude * (2.0 * noise.next() - 1.0);
    if (setup.game_steps || full) {
      // The real pendulum's own steps first, the game's one a frame, the full equations' finer
      // ones; within each the estimator hears the output go in a straight line from the last
      // step's to this one's.
      const int real_steps = full ? kNonlinearStepsPerFrame : 1;
      const int steps = kStepsPerFrame / real_steps;
      for (int r = 0; r < real_steps; ++r) {
        const double y0 = output_of(setup.c, p.real);
        Vector next{};
        if (full) {
          full->step();
          next = full->state();
        } else {
          gill_step(game_params, *setup.game_steps, game_state, game_run);
          for (int i = 0; i < 6; ++i) next[i] = game_state.x[i];
        }
        const double y1 = output_of(setup.c, next);
        for (int step = 0; step < steps && !held; ++step) {
          const double at[3] = {y0 + (y1 - y0) * step / steps, y0 + (y1 - y0) * (step + 0.5) / steps,
                                y0 + (y1 - y0) * (step + 1.0) / steps};
          const Pair k1 = slope(a, setup, noise_now, p, &at[0]);
          const Pair k2 = slope(a, setup, noise_now, moved(p, k1, h / 2), &at[1]);
          const Pair k3 = slope(a, setup, noise_now, moved(p, k2, h / 2), &at[1]);
          const Pair k4 = slope(a, setup, noise_now, moved(p, k3, h), &at[2]);
          for (int i = 0; i < 6; ++i)
            p.rebuilt[i] += h / 6 * (k1.rebuilt[i] + 2 * k2.rebuilt[i] + 2 * k3.rebuilt[i] + k4.rebuilt[i]);
        }
        p.real = next;
      }
    } else {
      for (int step = 0; step < kStepsPerFrame; ++step) {
        const Pair k1 = slope(a, setup, noise_now, p, nullptr);
        const Pair k2 = slope(a, setup, noise_now, moved(p, k1, h / 2), nullptr);
        const Pair k3 = slope(a, setup, noise_now, moved(p, k2, h / 2), nullptr);
        const Pair k4 = slope(a, setup, noise_now, moved(p, k3, h), nullptr);
        for (int i = 0; i < 6; ++i) {
          p.real[i] += h / 6 * (k1.real[i] + 2 * k2.real[i] + 2 * k3.real[i] + k4.real[i]);
          if (!held) p.rebuilt[i] += h / 6 * (k1.rebuilt[i] + 2 * k2.rebuilt[i] + 2 * k3.rebuilt[i] + k4.rebuilt[i]);
        }
      }
    }
    ComparisonFrame f = frame_of(n * kFrameSeconds, p, output_of(setup.c, p.real) + noise_now, noise_now);
    // An error past the largest, or no longer a number, stops the estimator where it stood.
    if (!held && !(f.error <= kLargestError)) {
      held = true;
      p.rebuilt = frames.back().rebuilt;
      f = frame_of(n * kFrameSeconds, p, f.measured, noise_now);
    }
    frames.push_back(f);
  }
  return frames;
}

double time_within_a_pixel(const std::vector<ComparisonFrame>& frames) {
  if (frames.empty() || !(frames.back().pixels < 1)) return -1;
  std::size_t first = frames.size() - 1;
  while (first > 0 && frames[first - 1].pixels < 1) --first;
  if (frames.back().t - frames[first].t < kWithinAtLeast - 1e-9) return -1;
  return frames[first].t;
}

double error_growth(const std::vector<ComparisonFrame>& frames) {
  if (frames.empty() || frames.front().error == 0) return 0;
  return frames.back().error / frames.front().error;
}

}  // namespace morbi::lab
