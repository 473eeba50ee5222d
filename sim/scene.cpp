/*
 * Gives the scene's functions empty bodies, so calling them draws nothing and changes no state.
 */
#include "sim/scene.h"

namespace morbi {

void simulate_pendulum(Program&) {}
void show_step(Program&) {}
void draw_and_capture_cart(Program&) {}
void draw_rail_and_panel(Program&) {}
void draw_pendulum(Program&, const PendulumPose&) {}
void erase_pendulum(Program&, const PendulumPose&) {}

}  // namespace morbi
