// The podium celebration for places 1 to 3.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// BAN1–BAN6 and OMPOD1–OMPOD3, read once at start-up.
void load_podium_sprites(Program& p);
/// Podium picture, figures by place, fanfare, 13 cycles of waving banners.
void show_podium(Program& p, int place);

}  // namespace morbi
