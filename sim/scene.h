// The animated scene: rail, panel, cart, the pendulum or the question mark, tick and readout.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// One whole run on the graphics screen, from a cleared screen to the last frame.
void simulate_pendulum(Program& p);
/// The display of one state: cart moved, pendulum redrawn if visible, tick, time readout.
void show_step(Program& p);

/// Draws the cart template, captures it into p.scene.cart_sprite and paints it over (the lesson
/// draws the same scene).
void draw_and_capture_cart(Program& p);
/// Rail, panel and the zero mark (the lesson's divider is the same line).
void draw_rail_and_panel(Program& p);
/// Rods and spheres of a pose in the pendulum colours, and their erasing in colour 2.
void draw_pendulum(Program& p, const PendulumPose& pose);
void erase_pendulum(Program& p, const PendulumPose& pose);

}  // namespace morbi
