// The podium celebration for places 1 to 3.
#pragma once

#include "console/console.h"
#include "ranking/board.h"

namespace morbi {

/// BAN1–BAN6 and OMPOD1–OMPOD3, read once at start-up.
void load_podium_sprites(Console& con, PodiumSprites& podium);
/// Podium picture, figures by place, fanfare, 13 cycles of waving banners.
void show_podium(Console& con, const PodiumSprites& podium, int place);

}  // namespace morbi
