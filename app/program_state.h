// All program-wide state, in one struct that every routine receives next to the console.
// Every real the program computes with is a float, in the written order of operations.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/images.h"

namespace morbi {

// ---- Pendulum simulation ------------------------------------------------------------------

/// The model's physical parameters; g is entered negative, as the equations are written for it.
struct PhysicalParams {
  float g = -9.8f;
  float l1 = 1;  // rod 1, m
  float l2 = 1;  // rod 2, m
  float M = 1;   // cart, kg
  float m1 = 1;  // sphere S1, kg
  float m2 = 1;  // sphere S2, kg
};

/// Where a run starts: angles in degrees, velocities in m/s and rad/s.
struct InitialConditions {
  float x1 = 0;
  float theta1_deg = 0;
  float theta2_deg = 0;
  float v = 0;
  float omega1 = 0;
  float omega2 = 0;
};

struct RunSettings {
  float end_time_s = 0;
  int pendulum_visible = 0;  // 1 visible, 0 hidden behind the question mark
  int betting = 0;           // 1 when the tests take stakes
};

/// x1 cart position (m), x2 its velocity, x3 rod-1 angle (rad), x4 its rate, x5 rod-2 angle,
/// x6 its rate; angles from the downward vertical, positive with the sphere to the right.
struct PendulumState {
  std::array<float, 6> x{};  // x[0] is x1
};

/// Gill's stage fractions τ, weights a, factors b and c, as read from `gill_constants`.
struct GillCoefficients {
  std::array<float, 4> tau{};
  std::array<float, 4> a{};
  std::array<float, 4> b{};
  std::array<float, 4> c{};
};

/// The integrator's accumulators and clock, alive between runs.
struct RunData {
  std::array<float, 6> f{};  // derivatives of the last evaluation
  std::array<float, 6> q{};  // Gill's accumulators
  float t = 0;               // run time, s
};

/// What is kept of a drawn pendulum so it can be erased: pivot x and rod offsets, in pixels.
struct PendulumPose {
  float P = 0;
  float a1 = 0;
  float b1 = 0;
  float a2 = 0;
  float b2 = 0;
};

/// The scene's own state during a run.
struct SceneState {
  SpriteImage cart_sprite;     // 17 × 20 pixels, captured anew by every scene
  float previous_cart_x = 0;   // m, as last displayed
  PendulumPose pose;           // the pendulum as last drawn
  double step_start_s = 0;     // sound-clock time the current display began (pace)
};

// ---- Game ---------------------------------------------------------------------------------

struct GameState {
  std::string player_name;  // CP437, 1 to 10 letters once entered
  float winnings = 0;       // lire, may go negative
  float stake = 0;          // lire, kept between tests and games
  float test_number = 0;    // 1 to 4 during the tests
};

// ---- Leaderboard and podium ---------------------------------------------------------------

struct LeaderboardEntry {
  std::string name;  // CP437
  float points = 0;
};

struct Leaderboard {
  std::array<LeaderboardEntry, 20> entries{};
};

struct PodiumSprites {
  std::array<SpriteImage, 6> banners;  // BAN1–BAN6, 80 words each
  std::array<SpriteImage, 3> figures;  // OMPOD1–OMPOD3, 425 words each
  ScreenImage picture;                 // PODIO
};

// ---- Lesson -------------------------------------------------------------------------------

struct LessonPictures {
  ScreenImage cover;       // COPLEZ
  SpriteImage open_mouth;  // BOCCA
};

// ---- The program --------------------------------------------------------------------------

struct Program {
  explicit Program(Console& console) : con(console) {}

  Console& con;

  // Start-up
  float clock_H = 0;
  float clock_M = 0;
  float clock_S = 0;
  std::string title_file = "tavorin";
  std::string board_file = "graduor";

  // Simulation
  PhysicalParams physical;
  InitialConditions initial;
  RunSettings run;
  PendulumState state;
  GillCoefficients gill;
  RunData run_data;
  SceneState scene;

  // Game
  GameState game;

  // Leaderboard and podium
  Leaderboard board;
  std::optional<int> place;  // the player's place: from place_score, then as the save found it on disk
  PodiumSprites podium;
  bool board_writable = true;  // false when the file could not be read, or not copied aside when damaged
  std::vector<LeaderboardEntry> unsaved_results;  // placed this run, not yet on disk, in order
  std::string file_warning;  // why the last save or reset failed, in the game's words; "" when it did not
  bool told_in_place = false;  // the log has said once that the file is rewritten in place

  // Lesson
  LessonPictures lesson;

  // Music
  std::array<float, 90> note_frequencies{};  // indexed 1 to 89
};

}  // namespace morbi
