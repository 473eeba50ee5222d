// The estimator at work: the real double pendulum on the left and the one rebuilt from the cart
// position alone on the right, replayed from the list `observer_trajectories` until the rebuilt
// one has caught up.
#include <cmath>
#include <string_view>

#include "caption/cues.h"
#include "console/rounding.h"
#include "lesson/lesson.h"
#include "scene/scene.h"

namespace morbi {
namespace {

constexpr float kScale = 0.0208333f;  // metres per pixel: 48 pixels a metre
constexpr float kPi = 3.14f;          // the comparison turns degrees into radians with 3.14
constexpr int kFrames = 70;

// The left and the right half of the screen: the cart's top-left corner and the pivot lie this
// far right of the position divided by the scale.
struct Half {
  float cart_offset;
  float pivot_offset;
};
constexpr Half kReal{128, 136};
constexpr Half kRebuilt{248, 256};

// One frame of the list: the real cart and rod angles, then the rebuilt ones (m, degrees).
struct ObserverFrame {
  float x = 0, theta1 = 0, theta2 = 0;
  float x_hat = 0, theta1_hat = 0, theta2_hat = 0;
};

// The cart sprite and the pendulum are drawn by the scene's own routines, so both halves look
// exactly like the game.
int cart_left(const Half& half, float x) { return round_to_int(x / kScale + half.cart_offset); }

PendulumPose pose_of(const Half& half, float x, float theta1_deg, float theta2_deg) {
  PendulumPose pose;
  pose.P = x / kScale + half.pivot_offset;
  pose.a1 = -kRodPixels * std::sin(theta1_deg * kPi / 180);
  pose.b1 = kRodPixels * std::cos(theta1_deg * kPi / 180);
  pose.a2 = -kRodPixels * std::sin(theta2_deg * kPi / 180);
  pose.b2 = kRodPixels * std::cos(theta2_deg * kPi / 180);
  return pose;
}

ObserverFrame read_frame(DataLists& data) {
  ObserverFrame f;
  f.x = data.read_number();
  f.theta1 = data.read_number();
  f.theta2 = data.read_number();
  f.x_hat = data.read_number();
  f.theta1_hat = data.read_number();
  f.theta2_hat = data.read_number();
  return f;
}

void bracket(Console& con, int tip_x, int bar_x) {
  con.line(tip_x, 108, bar_x, 108, 3);
  con.line_to(bar_x, 162, 3);
  con.line_to(tip_x, 162, 3);
}

// The two starting state vectors, x1 to x6 from top to bottom, in brackets.
void show_starting_vectors(Console& con) {
  struct VectorRow {
    std::string_view real;
    std::string_view rebuilt;
  };
  constexpr VectorRow kRows[] = {{"-1.2", " 0"}, {" 0", " 0"},     {"-.02", "-.78"},
                                 {" 0", " 0"},   {" 1.3", "-.78"}, {" 0", " 0"}};
  int row = 15;
  for (const VectorRow& r : kRows) {
    con.locate(row, 3);
    con.print(r.real, LineEnd::Yes);
    con.locate(row, 35);
    con.print(r.rebuilt, LineEnd::Yes);
    ++row;
  }
  bracket(con, 12, 10);
  bracket(con, 50, 52);
  bracket(con, 269, 267);
  bracket(con, 308, 310);
}

// The pause after each frame's tick, on the clock: with the 0.3-tick tone it makes 0.1 s, so the
// 70 frames run at ten a second on any machine and the processor stays idle meanwhile.
constexpr double kFramePauseSeconds = 0.1 - 0.3 / kTicksPerSecond;

}  // namespace

void run_observer_comparison(Console& con) {
  con.clear();
  // The same cart as the game's, captured afresh for the lesson's scene.
  SceneState scene;
  draw_and_capture_cart(con, scene);
  draw_rail_and_panel(con);

  // The starting picture is the list's first frame.
  ObserverFrame now{-1.221f, -1, 75, 0, -45, -45};
  con.data().rewind("observer_trajectories");

  const SpriteImage& cart = scene.cart_sprite;
  con.place(cart_left(kReal, now.x), kCartTop, cart, Placement::Xor);
  con.place(cart_left(kRebuilt, now.x_hat), kCartTop, cart, Placement::Xor);
  PendulumPose real = pose_of(kReal, now.x, now.theta1, now.theta2);
  PendulumPose rebuilt = pose_of(kRebuilt, now.x_hat, now.theta1_hat, now.theta2_hat);
  draw_pendulum(con, real);
  draw_pendulum(con, rebuilt);

  con.locate(23, 1);
  con.print(" Pendolo reale      Pendolo ricostruito", LineEnd::Yes);
  show_starting_vectors(con);
  cues::say(con, cues::KeyPause{.screen = cues::PauseScreen::ComparisonStart});
  con.wait_key();
  con.filled_box(10, 108, 52, 162, 0);
  con.filled_box(267, 108, 310, 162, 0);

  cues::say(con, cues::Passing{.moment = cues::Moment::Comparison});
  for (int frame = 0; frame != kFrames; ++frame) {
    const ObserverFrame before = now;
    now = read_frame(con.data());

    // Each cart moves by two XOR placements: the old one comes off, the new one goes on.
    con.place(cart_left(kReal, before.x), kCartTop, cart, Placement::Xor);
    con.place(cart_left(kReal, now.x), kCartTop, cart, Placement::Xor);
    con.place(cart_left(kRebuilt, before.x_hat), kCartTop, cart, Placement::Xor);
    con.place(cart_left(kRebuilt, now.x_hat), kCartTop, cart, Placement::Xor);

    erase_pendulum(con, real);
    erase_pendulum(con, rebuilt);
    real = pose_of(kReal, now.x, now.theta1, now.theta2);
    rebuilt = pose_of(kRebuilt, now.x_hat, now.theta1_hat, now.theta2_hat);
    draw_pendulum(con, real);
    draw_pendulum(con, rebuilt);

    con.tone(300, 0.3f);
    con.pause(kFramePauseSeconds);
  }
}

}  // namespace morbi
