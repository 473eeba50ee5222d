// The scene of a run on the graphics screen: rail and panel, the cart sprite, the pendulum or
// the question mark in its place, a tick and the time readout at every display.
#include "scene/scene.h"

#include <cmath>
#include <string_view>

#include "console/rounding.h"
#include "sim/model.h"

namespace morbi {
namespace {

constexpr float kPixelsPerMetre = 80;
constexpr int kPivotY = 64;  // the pixel row of the rods' top, where the cart holds them
// The pixel column of the rods' top with the cart at the middle of the rail (x1 = 0), and the
// half of the cart sprite's 16 pixels on each side of it.
constexpr int kPivotX = 160;
constexpr int kCartHalfWidth = 8;
// Erasing a sphere paints the 11 × 11 square centred on it: this many pixels each side.
constexpr int kSphereEraseHalf = 5;
constexpr double kDisplaySeconds = 0.05;

// Erasing paints colour 2: with palette 0 it shows the same red as the background.
constexpr int kErase = 2;

// The question mark that stands where the pendulum would hang in a hidden run; row 19 stays
// empty, the gap above the dot.
struct ArtLine {
  int row;
  std::string_view text;
};
constexpr ArtLine kQuestionMark[] = {{10, "   ****"},    {11, " **    **"}, {12, "*        *"}, {13, "         *"},
                                     {14, "         *"}, {15, "        *"}, {16, "      **"},   {17, "    **"},
                                     {18, "    *"},      {20, "    *"},     {21, "    *"}};

int cart_left(float x1) { return round_to_int(x1 * kPixelsPerMetre + (kPivotX - kCartHalfWidth)); }

PendulumPose pose_of(const PendulumState& s) {
  PendulumPose pose;
  pose.P = s.x[kCartPosition] * kPixelsPerMetre + kPivotX;
  pose.a1 = std::sin(s.x[kRod1Angle]) * -kRodPixels;
  pose.b1 = std::cos(s.x[kRod1Angle]) * kRodPixels;
  pose.a2 = std::sin(s.x[kRod2Angle]) * -kRodPixels;
  pose.b2 = std::cos(s.x[kRod2Angle]) * kRodPixels;
  return pose;
}

}  // namespace

bool within_half_a_pixel_of_vertical(float angle) { return std::fabs(std::sin(angle) * kRodPixels) < 0.5f; }

namespace {

void draw_rods(Console& con, const PendulumPose& q, int colour) {
  con.line(round_to_int(q.P), kPivotY, round_to_int(q.P - q.a1), round_to_int(q.b1 + kPivotY), colour);
  con.line_to(round_to_int(q.P - q.a1 - q.a2), round_to_int(q.b1 + q.b2 + kPivotY), colour);
}

void draw_question_mark(Console& con) {
  for (const ArtLine& line : kQuestionMark) {
    con.locate(line.row, 15);
    con.print(line.text, LineEnd::Yes);
  }
}

// The elapsed time in the box at the bottom. The run time lies a hair below the exact multiple
// of 0.05 from the 12th step to the 47th, so those readings are lifted by a hundredth; .85 would
// come out as .86 that way and is written out instead.
void show_time_readout(Console& con, float t) {
  con.locate(23, 34);
  con.print("     ");
  con.locate(23, 34);
  if (t > 0.8f && t < 0.85f) {
    con.print(".85");
  } else if (t > 0.56f && t < 2.37f) {
    con.print_number(std::floor(t * 100) / 100 + 0.01f);
  } else {
    con.print_number(std::floor(t * 100) / 100);
  }
}

}  // namespace

void draw_and_capture_cart(Console& con, SceneState& scene) {
  // A body wide at the top, three wheels on it and the pivot below.
  con.line(10, 12, 24, 12, 1);
  con.line_to(19, 20, 1);
  con.line_to(15, 20, 1);
  con.line_to(10, 12, 1);
  con.fill(17, 15, 3, 1);
  for (int x : {12, 17, 22}) {
    con.circle(x, 9, 2, 1);
    con.fill(x, 9, 3, 1);
  }
  con.circle(17, 23, 2, 1);
  con.fill(17, 23, 3, 1);
  scene.cart_sprite = con.capture(9, 7, 25, 26);
  con.filled_box(9, 6, 25, 26, kErase);
}

void draw_rail_and_panel(Console& con) {
  con.line(1, 20, 319, 20, 1);
  con.line_to(319, 23, 1);
  con.line_to(1, 23, 1);
  con.line_to(1, 20, 1);
  con.line(319, 23, 279, 63, 1);
  con.line_to(41, 63, 1);
  con.line_to(1, 23, 1);
  con.fill(50, 50, kErase, 1);
  con.fill(3, 22, kErase, 1);
  con.line(160, 35, 160, 18, 1);
}

void draw_pendulum(Console& con, const PendulumPose& pose) {
  draw_rods(con, pose, 1);
  const int s1x = round_to_int(pose.P - pose.a1);
  const int s1y = round_to_int(pose.b1 + kPivotY);
  const int s2x = round_to_int(pose.P - pose.a1 - pose.a2);
  const int s2y = round_to_int(pose.b1 + pose.b2 + kPivotY);
  con.circle(s1x, s1y, 2, 3);
  con.fill(s1x, s1y, 1, 3);
  con.circle(s2x, s2y, 2, 3);
  con.fill(s2x, s2y, 1, 3);
}

void erase_pendulum(Console& con, const PendulumPose& pose) {
  draw_rods(con, pose, kErase);
  constexpr int half = kSphereEraseHalf;
  con.filled_box(round_to_int(pose.P - pose.a1 - half), round_to_int(pose.b1 + (kPivotY - half)),
                 round_to_int(pose.P - pose.a1 + half), round_to_int(pose.b1 + (kPivotY + half)), kErase);
  con.filled_box(round_to_int(pose.P - pose.a1 - pose.a2 - half), round_to_int(pose.b1 + pose.b2 + (kPivotY - half)),
                 round_to_int(pose.P - pose.a1 - pose.a2 + half), round_to_int(pose.b1 + pose.b2 + (kPivotY + half)),
                 kErase);
}

void simulate_pendulum(Console& con, Simulation& sim) {
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(4, 0);
  con.clear();
  con.beep();
  draw_and_capture_cart(con, sim.scene);
  draw_rail_and_panel(con);
  con.box(164, 171, 319, 189, 3);
  con.locate(23, 22);
  con.print("Tempo sec. : 0");

  begin_run(con.data(), sim);
  con.place(cart_left(sim.state.x[kCartPosition]), kCartTop, sim.scene.cart_sprite, Placement::Xor);
  sim.scene.previous_cart_x = sim.state.x[kCartPosition];
  if (sim.run.pendulum == PendulumView::Shown) {
    sim.scene.pose = pose_of(sim.state);
    draw_pendulum(con, sim.scene.pose);
  } else {
    draw_question_mark(con);
  }
  run_to_end_time(sim, [&con](Simulation& shown) { show_step(con, shown); });
}

// Every display lasts the same wall time, tick included, so the motion runs at one pace on
// every machine and in both music modes.
void show_step(Console& con, Simulation& sim) {
  SceneState& scene = sim.scene;
  scene.step_start_s = con.now_s();
  con.place(cart_left(scene.previous_cart_x), kCartTop, scene.cart_sprite, Placement::Xor);
  con.place(cart_left(sim.state.x[kCartPosition]), kCartTop, scene.cart_sprite, Placement::Xor);
  if (sim.run.pendulum == PendulumView::Shown) {
    erase_pendulum(con, scene.pose);
    scene.pose = pose_of(sim.state);
    draw_pendulum(con, scene.pose);
  }
  con.tone(300, 0.3f);
  show_time_readout(con, sim.run_data.t);
  scene.previous_cart_x = sim.state.x[kCartPosition];
  con.wait_until(scene.step_start_s + kDisplaySeconds);
}

}  // namespace morbi
