#include "lab/comparison_run.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "caption/keyed.h"
#include "console/random.h"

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
    {'0', cues::LabNoise::None, "nessuno", 0},
    {'1', cues::LabNoise::Small, "piccolo (1 mm)", 0.001},
    {'2', cues::LabNoise::Large, "grande (1 cm)", 0.01},
};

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
constexpr unsigned kNoiseSeed = 2718;

struct Pair {
  Vector real{};
  Vector rebuilt{};
};

// The estimator hears the output all the time, with the noise of the current frame on it.
Pair slope(const Matrix& a, const ComparisonSetup& s, double noise, const Pair& p) {
  Pair d;
  double seen = 0, measured = noise;
  for (int j = 0; j < 6; ++j) {
    seen += static_cast<double>(s.c[j]) * p.rebuilt[j];
    measured += static_cast<double>(s.c[j]) * p.real[j];
  }
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      d.real[i] += a[i][j] * p.real[j];
      d.rebuilt[i] += a[i][j] * p.rebuilt[j];
    }
    d.rebuilt[i] += s.gains[i] * (seen - measured);
  }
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

// How far apart the two pictures stand, in pixels: the pivots and both spheres.
double pixel_distance(const Vector& x, const Vector& y) {
  const auto points = [](const Vector& s) {
    const double pivot = s[0] * kPixelsPerMetre;
    const double s1x = pivot + kRodLength * std::sin(s[2]), s1y = kRodLength * std::cos(s[2]);
    return std::array<double, 5>{pivot, s1x, s1y, s1x + kRodLength * std::sin(s[4]), s1y + kRodLength * std::cos(s[4])};
  };
  const auto p = points(x), q = points(y);
  double most = 0;
  for (int i = 0; i < 5; ++i) most = std::max(most, std::abs(p[i] - q[i]));
  return most;
}

ComparisonFrame frame_of(double t, const Pair& p) {
  ComparisonFrame f{t, p.real, p.rebuilt, 0, pixel_distance(p.real, p.rebuilt)};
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

std::vector<ComparisonFrame> run_comparison(const ComparisonSetup& setup) {
  const Matrix a = pendulum_matrix();
  Random noise;
  noise.seed(kNoiseSeed);
  Pair p{setup.real_start, setup.rebuilt_start};
  std::vector<ComparisonFrame> frames{frame_of(0, p)};
  const double h = kFrameSeconds / kStepsPerFrame;
  for (int n = 1; n <= setup.frames; ++n) {
    // One draw of the noise for each frame, held until the next; the two pendulums are stepped
    // together, since the estimator's correction follows the real one's output.
    const double noise_now = setup.noise_amplitude * (2.0 * noise.next() - 1.0);
    for (int step = 0; step < kStepsPerFrame; ++step) {
      const Pair k1 = slope(a, setup, noise_now, p);
      const Pair k2 = slope(a, setup, noise_now, moved(p, k1, h / 2));
      const Pair k3 = slope(a, setup, noise_now, moved(p, k2, h / 2));
      const Pair k4 = slope(a, setup, noise_now, moved(p, k3, h));
      for (int i = 0; i < 6; ++i) {
        p.real[i] += h / 6 * (k1.real[i] + 2 * k2.real[i] + 2 * k3.real[i] + k4.real[i]);
        p.rebuilt[i] += h / 6 * (k1.rebuilt[i] + 2 * k2.rebuilt[i] + 2 * k3.rebuilt[i] + k4.rebuilt[i]);
      }
    }
    frames.push_back(frame_of(n * kFrameSeconds, p));
  }
  return frames;
}

double time_within_a_pixel(const std::vector<ComparisonFrame>& frames) {
  if (frames.empty() || frames.back().pixels >= 1) return -1;
  std::size_t first = frames.size() - 1;
  while (first > 0 && frames[first - 1].pixels < 1) --first;
  return frames[first].t;
}

}  // namespace morbi::lab
