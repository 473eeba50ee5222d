#include "music/march.h"

namespace morbi {

void build_note_frequencies(Program&) {}
void play_march(Program&) {}
void play_note_list(Program&) {}

}  // namespace morbi
