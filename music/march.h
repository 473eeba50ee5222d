// The title march, played from the note list `march_notes`.
#pragma once

#include <array>

#include "console/console.h"

namespace morbi {

/// Equal-tempered frequencies of notes 1 to 89 (entry 0 unused; 1 to 7 are silent).
using NoteFrequencies = std::array<float, 90>;

/// Builds note_frequencies (entries 1–89).
void build_note_frequencies(NoteFrequencies& table);
/// The whole march in the foreground mode; returns when its last silent tick has sounded.
void play_march(Console& con, NoteFrequencies& note_frequencies);
/// Plays (note, duration) pairs from the list's current position up to the end marker.
void play_note_list(Console& con, const NoteFrequencies& note_frequencies);

}  // namespace morbi
