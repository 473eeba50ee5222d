#include "ranking/podium.h"

namespace morbi {

void load_podium_sprites(Program&) {}
void show_podium(Program&, int) {}

}  // namespace morbi
