// The animated scene: rail, panel, cart, the pendulum or the question mark, tick and readout.
#pragma once

#include "console/console.h"
#include "sim/pendulum.h"

namespace morbi {

/// The top row of the cart sprite on the graphics screen.
inline constexpr int kCartTop = 43;
/// Each rod is drawn this many pixels long, whatever the scale of the scene.
inline constexpr float kRodPixels = 50;

/// Whether a rod tilted by this angle draws its sphere within half a screen pixel of the
/// vertical through the rod's top: how far the sphere stands sideways, as the scene draws it.
bool within_half_a_pixel_of_vertical(float angle);

/// One whole run on the graphics screen, from a cleared screen to the last frame.
void simulate_pendulum(Console& con, Simulation& sim);
/// The display of one state: cart moved, pendulum redrawn if visible, tick, time readout.
void show_step(Console& con, Simulation& sim);

/// Draws the cart template, captures it into scene.cart_sprite and paints it over (the lesson
/// draws the same scene).
void draw_and_capture_cart(Console& con, SceneState& scene);
/// Rail, panel and the zero mark (the lesson's divider is the same line).
void draw_rail_and_panel(Console& con);
/// Rods and spheres of a pose in the pendulum colours, and their erasing in colour 2.
void draw_pendulum(Console& con, const PendulumPose& pose);
void erase_pendulum(Console& con, const PendulumPose& pose);

}  // namespace morbi
