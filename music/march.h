// The title march, played from the note list `march_notes`.
#pragma once

#include "app/program_state.h"

namespace morbi {

/// Builds note_frequencies (entries 1–89).
void build_note_frequencies(Program& p);
/// The whole march in the foreground mode; returns when its last silent tick has sounded.
void play_march(Program& p);
/// Plays (note, duration) pairs from the list's current position up to the end marker.
void play_note_list(Program& p);

}  // namespace morbi
