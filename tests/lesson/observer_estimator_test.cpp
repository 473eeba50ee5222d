// The comparison's list is a simulation one can repeat: from the numbers the trajectories tool
// wrote beside it, the real pendulum and the estimator are integrated again here (RK4 on the
// page's matrix A) and must give the list's generated lines; the estimator must be stable, its
// error below the stored precision from frame 38 on, and its takeover no jerk.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lesson/eigenvalues.h"

namespace morbi {
namespace {

using test::Real;
using State = std::array<Real, 6>;

constexpr Real kFrameS = 0.05L;
constexpr Real kToRadians = 3.14L / 180;  // as the animation draws the angles

std::map<std::string, std::vector<Real>> estimator_numbers() {
  std::ifstream in(std::string(MORBI_SOURCE_DIR) + "/tools/trajectories/observer_estimator.txt");
  std::map<std::string, std::vector<Real>> out;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream items(line);
    std::string name;
    items >> name;
    for (Real v; items >> v;) out[name].push_back(v);
  }
  return out;
}

std::vector<std::string> list_lines() {
  std::ifstream in(std::string(MORBI_SOURCE_DIR) + "/data/observer_trajectories");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

State to_state(const std::vector<Real>& v) {
  State s{};
  for (std::size_t i = 0; i < 6 && i < v.size(); ++i) s[i] = v[i];
  return s;
}

// The real pendulum and the estimator together: dx/dt = A x, dx^/dt = A x^ - l (x1 - x^1).
struct Pair {
  State real, rebuilt;
};

Pair derivative(const test::Matrix& a, const State& l, const Pair& p) {
  Pair d{};
  const Real innovation = p.real[0] - p.rebuilt[0];
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      d.real[i] += a[i][j] * p.real[j];
      d.rebuilt[i] += a[i][j] * p.rebuilt[j];
    }
    d.rebuilt[i] -= l[i] * innovation;
  }
  return d;
}

Pair advance(const test::Matrix& a, const State& l, Pair p, Real seconds, int steps) {
  const Real h = seconds / steps;
  const auto add = [](const Pair& x, const Pair& k, Real f) {
    Pair y = x;
    for (int i = 0; i < 6; ++i) {
      y.real[i] += f * k.real[i];
      y.rebuilt[i] += f * k.rebuilt[i];
    }
    return y;
  };
  for (int s = 0; s < steps; ++s) {
    const Pair k1 = derivative(a, l, p);
    const Pair k2 = derivative(a, l, add(p, k1, h / 2));
    const Pair k3 = derivative(a, l, add(p, k2, h / 2));
    const Pair k4 = derivative(a, l, add(p, k3, h));
    for (int i = 0; i < 6; ++i) {
      p.real[i] += h / 6 * (k1.real[i] + 2 * k2.real[i] + 2 * k3.real[i] + k4.real[i]);
      p.rebuilt[i] += h / 6 * (k1.rebuilt[i] + 2 * k2.rebuilt[i] + 2 * k3.rebuilt[i] + k4.rebuilt[i]);
    }
  }
  return p;
}

// A state as the list stores it: "-1.175,-2,71" (three decimals without a zero before the
// point, whole degrees).
std::string stored(const State& s) {
  const auto position = [](Real v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3Lf", v);
    std::string t = buffer;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    if (t == "-0") t = "0";
    if (t.rfind("-0.", 0) == 0) t = "-" + t.substr(2);
    if (t.rfind("0.", 0) == 0) t = t.substr(1);
    return t;
  };
  const auto angle = [](Real radians) {
    return std::to_string(static_cast<long>(std::floor(radians / kToRadians + 0.5L)));
  };
  return position(s[0]) + "," + angle(s[2]) + "," + angle(s[4]);
}

class ObserverEstimator : public ::testing::Test {
 protected:
  void SetUp() override {
    numbers = estimator_numbers();
    ASSERT_EQ(numbers["real_start"].size(), 6u) << "tools/trajectories/observer_estimator.txt is missing or incomplete";
    ASSERT_EQ(numbers["gains"].size(), 6u);
    ASSERT_EQ(numbers["estimator_at_takeover"].size(), 6u);
    ASSERT_EQ(numbers["takeover_frame"].size(), 1u);
    takeover = static_cast<int>(numbers["takeover_frame"][0]);
    lines = list_lines();
    ASSERT_EQ(lines.size(), 105u);
  }
  // Line texts by frame: six-number lines up to 37, then the pairs' two halves.
  std::string real_text(int frame) const {
    if (frame <= 37) return first_half(lines[static_cast<std::size_t>(frame - 1)]);
    return lines[static_cast<std::size_t>(38 + 2 * (frame - 38) - 1)];
  }
  std::string rebuilt_text(int frame) const {
    if (frame <= 37) return second_half(lines[static_cast<std::size_t>(frame - 1)]);
    return lines[static_cast<std::size_t>(38 + 2 * (frame - 38))];
  }
  static std::string first_half(const std::string& line) {
    std::size_t at = 0;
    for (int commas = 0; commas < 3; ++commas) at = line.find(',', at) + 1;
    return line.substr(0, at - 1);
  }
  static std::string second_half(const std::string& line) {
    std::size_t at = 0;
    for (int commas = 0; commas < 3; ++commas) at = line.find(',', at) + 1;
    return line.substr(at);
  }

  std::map<std::string, std::vector<Real>> numbers;
  std::vector<std::string> lines;
  int takeover = 0;
};

TEST_F(ObserverEstimator, ErrorDynamicsDecayAtLeastAtOnePerSecond) {
  test::Matrix m = test::pendulum_matrix();
  for (int i = 0; i < 6; ++i) m[i][0] += numbers["gains"][static_cast<std::size_t>(i)];
  for (const test::Complex& z : test::roots(test::characteristic_polynomial(m)))
    EXPECT_LE(z.real(), -1) << "eigenvalue " << z.real() << (z.imag() < 0 ? "" : "+") << z.imag() << "i";
}

TEST_F(ObserverEstimator, SimulatingAgainGivesTheGeneratedLinesAndTheCatchUpFromFrame38) {
  const test::Matrix a = test::pendulum_matrix();
  const State l = to_state(numbers["gains"]);
  Pair p{to_state(numbers["real_start"]), {}};
  const auto is_fixed = [](int frame) {
    return frame <= 6 || frame == 37 || frame == 38 || frame == 39 || frame == 71;
  };
  for (int frame = 1; frame <= 71; ++frame) {
    if (frame > 1) p = advance(a, l, p, kFrameS, 200);
    if (frame < takeover) continue;
    if (frame == takeover) {
      p.rebuilt = to_state(numbers["estimator_at_takeover"]);
      EXPECT_EQ(stored(p.rebuilt), rebuilt_text(frame)) << "the estimator does not start from line " << frame;
      continue;
    }
    if (!is_fixed(frame)) {
      EXPECT_EQ(stored(p.real), real_text(frame)) << "real pendulum, frame " << frame;
      EXPECT_EQ(stored(p.rebuilt), rebuilt_text(frame)) << "rebuilt pendulum, frame " << frame;
    }
    if (frame >= 38) {
      EXPECT_LT(std::abs(p.real[0] - p.rebuilt[0]), 0.0005L) << "cart error, frame " << frame;
      EXPECT_LT(std::abs(p.real[2] - p.rebuilt[2]), 0.5L * kToRadians) << "first rod's error, frame " << frame;
      EXPECT_LT(std::abs(p.real[4] - p.rebuilt[4]), 0.5L * kToRadians) << "second rod's error, frame " << frame;
      EXPECT_EQ(stored(p.real), stored(p.rebuilt)) << "not yet caught up at frame " << frame;
    }
  }
}

// The rebuilt pendulum takes over from the given lines without a jerk: where the estimator's
// frames meet lines 1-6 (the changes of step at frames 6 to the takeover + 1), no rod's change of
// step is larger than the largest among the given frames themselves (frames 1-6 and 37-39), and
// none of the later frames up to line 37 changes step more in any coordinate. The cart is held
// to 30% beyond the given frames' own at the join: an estimator whose every eigenvalue has real
// part -1 or below cannot brake the rebuilt cart from line 6's 0.216 m a frame as gently as the
// given lines speed it up (the best found takes 0.102 m, the given frames' own is 0.081 m).
TEST_F(ObserverEstimator, TakesOverWithoutAJerkLargerThanTheGivenLinesOwn) {
  ASSERT_TRUE(takeover == 6 || takeover == 7) << "the estimator takes over at frame " << takeover;
  std::vector<std::array<Real, 3>> drawn(40);  // drawn[f]: the rebuilt values frame f draws
  for (int frame = 1; frame <= 39; ++frame) {
    std::stringstream items(rebuilt_text(frame));
    std::string item;
    for (Real& v : drawn[static_cast<std::size_t>(frame)]) {
      ASSERT_TRUE(std::getline(items, item, ',')) << "frame " << frame;
      v = std::stold(item);
    }
  }
  const auto change = [&](int frame, std::size_t k) {
    const auto at = [&](int f) { return drawn[static_cast<std::size_t>(f)][k]; };
    return std::abs(at(frame + 1) - 2 * at(frame) + at(frame - 1));
  };
  const char* names[] = {"x^", "theta1^", "theta2^"};
  for (std::size_t k = 0; k < 3; ++k) {
    Real given = 0;
    for (int frame : {2, 3, 4, 5, 38}) given = std::max(given, change(frame, k));
    const Real at_join = k == 0 ? given * 1.3L : given;
    for (int frame = 6; frame <= takeover + 1; ++frame)
      EXPECT_LE(change(frame, k), at_join + 1e-9L) << names[k] << " at the join, frame " << frame;
    for (int frame = takeover + 2; frame <= 37; ++frame)
      EXPECT_LE(change(frame, k), given + 1e-9L) << names[k] << ", frame " << frame;
  }
}

}  // namespace
}  // namespace morbi
