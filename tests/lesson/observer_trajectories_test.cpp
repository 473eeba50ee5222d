// The shipped list `observer_trajectories`: its layout, the fixed lines, the equal pairs, the
// stated ranges, smooth motion, and that both pendulums stay on their halves of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/rounding.h"

namespace morbi {
namespace {

// Checks the stored list from two sides: as text, line by line, and as frames of six numbers, the
// way the animation consumes it. Each test reads the file afresh through list_lines, so they share
// no state and can run in any order. The text tests compare or scan the strings themselves; the
// others go through numbers_of and frames_of, then test ranges, steps between neighbours, or the
// pixels a frame would cover. Tests that index lines or frames first assert the count, since a
// file that cannot be opened gives an empty list.
std::vector<std::string> list_lines() {
  std::ifstream in(std::string(MORBI_SOURCE_DIR) + "/data/observer_trajectories");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// std::stof accepts the stored form without a leading zero, so "-.044" gives -0.044, but it throws
// on an item that does not start with a number, an empty one between two commas included.
std::vector<float> numbers_of(const std::string& line) {
  std::vector<float> v;
  std::stringstream items(line);
  for (std::string item; std::getline(items, item, ',');) v.push_back(std::stof(item));
  return v;
}

// The frames as the animation reads them: six numbers at a time, regardless of lines.
struct Frame {
  float x, t1, t2, xh, t1h, t2h;
};
std::vector<Frame> frames_of(const std::vector<std::string>& lines) {
  std::vector<float> all;
  for (const std::string& line : lines)
    for (float v : numbers_of(line)) all.push_back(v);
  std::vector<Frame> frames;
  for (std::size_t i = 0; i + 6 <= all.size(); i += 6)
    frames.push_back({all[i], all[i + 1], all[i + 2], all[i + 3], all[i + 4], all[i + 5]});
  return frames;
}

TEST(ObserverTrajectories, HoldsThirtySevenFramesThenThirtyFourEqualPairs) {
  const auto lines = list_lines();
  ASSERT_EQ(lines.size(), 105u) << "the comparison would run out of frames or show extra ones";
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(numbers_of(lines[i]).size(), i < 37 ? 6u : 3u) << "line " << i + 1 << ": " << lines[i];
  for (std::size_t i = 37; i + 1 < lines.size(); i += 2)
    EXPECT_EQ(lines[i], lines[i + 1]) << "lines " << i + 1 << " and " << i + 2
                                      << ": the rebuilt pendulum should equal the real one";
}

TEST(ObserverTrajectories, KeepsTheFixedLinesExactly) {
  const auto lines = list_lines();
  ASSERT_EQ(lines.size(), 105u);
  const struct {
    int line;
    const char* text;
  } fixed[] = {{1, "-1.221,-1,75,0,-45,-45"},
               {2, "-1.208,1,70,-.044,-41,-45"},
               {3, "-1.195,4,62,-.169,-31,-45"},
               {4, "-1.178,8,51,-.354,-16,-43"},
               {5, "-1.153,13,37,-.569,0,-37"},
               {6, "-1.117,17,23,-.785,14,-28"},
               {37, "-1.21,-1,75,-1.211,-1,74"},
               {38, "-1.175,-2,71"},
               {39, "-1.175,-2,71"},
               {40, "-1.141,-1,63"},
               {41, "-1.141,-1,63"},
               {104, "-1.323,12,68"},
               {105, "-1.323,12,68"}};
  for (const auto& f : fixed) EXPECT_EQ(lines[static_cast<std::size_t>(f.line - 1)], f.text) << "line " << f.line;
}

TEST(ObserverTrajectories, WritesPositionsAndAnglesInTheStoredForms) {
  for (const std::string& line : list_lines()) {
    std::stringstream items(line);
    int k = 0;
    for (std::string item; std::getline(items, item, ','); ++k) {
      // Fields 0 and 3 of a six-number line are positions, as is field 0 of a three-number line,
      // so one remainder test serves both layouts.
      const bool position = k % 3 == 0;
      if (position) {
        EXPECT_EQ(item.find("0."), std::string::npos) << item << ": no zero before the point";
        const auto point = item.find('.');
        if (point != std::string::npos) {
          EXPECT_LE(item.size() - point - 1, 3u) << item << ": at most three decimals";
          EXPECT_NE(item.back(), '0') << item << ": no trailing zeros";
        }
      } else {
        EXPECT_EQ(item.find('.'), std::string::npos) << item << ": angles are whole degrees";
      }
    }
  }
}

TEST(ObserverTrajectories, StaysWithinTheStatedRangesOverTheSeventyFramesShown) {
  auto frames = frames_of(list_lines());
  ASSERT_EQ(frames.size(), 71u);
  // Frame 71 is stored but not drawn, so the ranges do not bind it.
  frames.resize(70);
  // Taking a pointer to member lets one check run over any of the six coordinates and name the
  // failing frame, counted from 1.
  const auto range = [&](float Frame::*field, float low, float high, const char* name) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_GE(frames[i].*field, low) << name << " in frame " << i + 1;
      EXPECT_LE(frames[i].*field, high) << name << " in frame " << i + 1;
    }
  };
  range(&Frame::x, -1.393f, -0.01f, "x");
  range(&Frame::xh, -1.393f, 0, "x^");
  range(&Frame::t1, -45, 35, "theta1");
  range(&Frame::t1h, -45, 35, "theta1^");
  range(&Frame::t2, -58, 75, "theta2");
  range(&Frame::t2h, -58, 77, "theta2^");
}

// No jump between frames larger than the largest between consecutive fixed lines, metres and
// degrees each against their own kind.
TEST(ObserverTrajectories, MovesSmoothlyAcrossEveryJoin) {
  const auto frames = frames_of(list_lines());
  ASSERT_EQ(frames.size(), 71u);
  const auto step = [](const Frame& a, const Frame& b, bool positions) {
    if (positions) return std::max(std::abs(a.x - b.x), std::abs(a.xh - b.xh));
    return std::max({std::abs(a.t1 - b.t1), std::abs(a.t2 - b.t2), std::abs(a.t1h - b.t1h), std::abs(a.t2h - b.t2h)});
  };
  // Consecutive fixed frames: 1–6, 37–39.
  float position_limit = 0;
  float angle_limit = 0;
  // Each index i stands for the step from frame i + 1 to i + 2. Frames 5 to 6 set the position
  // limit, 0.216 (-.569 to -.785), and frames 4 to 5 the angle limit, 16 degrees (-16 to 0).
  for (int i : {0, 1, 2, 3, 4, 36, 37}) {
    position_limit = std::max(position_limit, step(frames[i], frames[i + 1], true));
    angle_limit = std::max(angle_limit, step(frames[i], frames[i + 1], false));
  }
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    // Differences of decimal fractions carry float rounding, hence the small allowance; the angles
    // are whole degrees and subtract exactly, so they need none.
    EXPECT_LE(step(frames[i], frames[i + 1], true), position_limit + 1e-6f) << "cart jump after frame " << i + 1;
    EXPECT_LE(step(frames[i], frames[i + 1], false), angle_limit) << "rod jump after frame " << i + 1;
  }
}

// The drawing of one pendulum as the animation computes it, with 3.14 for pi: the rods hang from
// the pixel row the cart holds them at, each sphere a square reaching this far on each side.
constexpr float kRodsTopRow = 64;
constexpr float kSphereHalf = 5;
// The bounds start inverted, so the first point taken replaces all four. Points are rounded to
// pixels before they are compared.
struct Extent {
  int left = 9999, right = -9999, top = 9999, bottom = -9999;
  void take(float x, float y) {
    left = std::min(left, round_to_int(x));
    right = std::max(right, round_to_int(x));
    top = std::min(top, round_to_int(y));
    bottom = std::max(bottom, round_to_int(y));
  }
};
// Dividing by 0.0208333 gives about 48 pixels a metre: x = -1 lands 48 pixels left of the pivot
// column. Angles are measured from hanging straight down, and a positive one swings the rod right,
// because a1 and a2 are negative and then subtracted. The second rod starts at the end of the
// first, but its angle is taken from the vertical too.
void add_pendulum(Extent& e, float x, float t1, float t2, float pivot) {
  const float P = x / 0.0208333f + pivot;
  const float a1 = -50 * std::sin(t1 * 3.14f / 180);
  const float b1 = 50 * std::cos(t1 * 3.14f / 180);
  const float a2 = -50 * std::sin(t2 * 3.14f / 180);
  const float b2 = 50 * std::cos(t2 * 3.14f / 180);
  e.take(P, kRodsTopRow);
  // Each sphere's corners, its height added as the animation adds it.
  for (const auto& [sx, sy] : {std::pair{P - a1, b1}, {P - a1 - a2, b1 + b2}}) {
    // The brackets make the constants 59 and 69 first, leaving a single rounded addition to the
    // height; regrouping could move a value across a pixel boundary.
    e.take(sx - kSphereHalf, sy + (kRodsTopRow - kSphereHalf));
    e.take(sx + kSphereHalf, sy + (kRodsTopRow + kSphereHalf));
  }
}

TEST(ObserverTrajectories, KeepsEachPendulumAndCartOnItsHalfOfTheScreen) {
  auto frames = frames_of(list_lines());
  ASSERT_EQ(frames.size(), 71u);
  frames.resize(70);
  Extent real, rebuilt;
  int real_cart_left = 9999, real_cart_right = -9999, rebuilt_cart_left = 9999, rebuilt_cart_right = -9999;
  for (const Frame& f : frames) {
    add_pendulum(real, f.x, f.t1, f.t2, 136);
    add_pendulum(rebuilt, f.xh, f.t1h, f.t2h, 256);
    // The cart's left edge lies 8 pixels left of its pivot column (128 against 136, 248 against
    // 256), and its right edge is taken 16 further on, after rounding.
    const int rc = round_to_int(f.x / 0.0208333f + 128);
    const int hc = round_to_int(f.xh / 0.0208333f + 248);
    real_cart_left = std::min(real_cart_left, rc);
    real_cart_right = std::max(real_cart_right, rc + 16);
    rebuilt_cart_left = std::min(rebuilt_cart_left, hc);
    rebuilt_cart_right = std::max(rebuilt_cart_right, hc + 16);
  }
  EXPECT_LE(real.right, 136) << "the real pendulum reaches into the right half";
  EXPECT_GE(rebuilt.left, 179) << "the rebuilt pendulum reaches into the left half";
  for (const Extent* e : {&real, &rebuilt}) {
    // The pivot row itself is among the points, so top cannot exceed 64; the check fails once a
    // sphere's upper edge rounds above that row.
    EXPECT_GE(e->top, 64) << "a pendulum rises above its pivot";
    // Both rods hanging straight down would reach 64 + 50 + 50 + 5 = 169, so this bound also rules
    // out that pose.
    EXPECT_LE(e->bottom, 167) << "a pendulum reaches the text on row 23";
  }
  // The cart bounds follow from the stated ranges: x = -1.393 gives 61.1, rounded to 61, and x =
  // -0.01 gives 127.5, rounded to 128, whose right edge is 144. Changing a range means working
  // these out again.
  EXPECT_GE(real_cart_left, 61);
  EXPECT_LE(real_cart_right, 144);
  EXPECT_GE(rebuilt_cart_left, 181);
  EXPECT_LE(rebuilt_cart_right, 264);
}

}  // namespace
}  // namespace morbi
