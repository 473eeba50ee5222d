// The title march: equal-tempered note frequencies and the (note, duration) pairs of
// `march_notes`, played in the foreground mode so the introduction waits for the last note.
#include "music/march.h"

#include <cmath>
#include <string>

#include "console/rounding.h"

namespace morbi {
namespace {

constexpr float kEndMarker = -1;

}  // namespace

void build_note_frequencies(NoteFrequencies& table) {
  for (int n = 8; n <= 89; ++n) {
    // The semitone ratio comes from the float value of 1/12 for each entry; its rounding decides
    // the whole hertz of the high notes, so it is not replaced by an exact twelfth root.
    const float r = std::pow(2.0f, 0.0833333f);
    table[static_cast<std::size_t>(n)] = 36.8f * std::pow(r, static_cast<float>(n - 6));
  }
  for (int n = 1; n <= 7; ++n) table[static_cast<std::size_t>(n)] = static_cast<float>(kSilentHz);
}

void play_march(Console& con, NoteFrequencies& note_frequencies) {
  build_note_frequencies(note_frequencies);
  con.music("MF");
  DataLists& data = con.data();
  data.rewind("march_notes");
  data.read_number();  // the header's number and title are not used
  data.read_string();
  play_note_list(con, note_frequencies);
}

void play_note_list(Console& con, const NoteFrequencies& note_frequencies) {
  DataLists& data = con.data();
  for (;;) {
    const float note = data.read_number();
    const float duration = data.read_number();
    if (note == kEndMarker) return;
    // Notes 0 to 6 select the silent entries at the bottom of the table.
    const int entry = round_to_int(note) + 1;
    if (entry < 1 || entry > 89)
      throw ConsoleError("the march's note list holds note " + std::to_string(note) + ", outside 0 to 88");
    const float hz = note_frequencies[static_cast<std::size_t>(entry)];
    con.tone(static_cast<float>(round_to_int(hz)), duration);
    // A silent tick after every note keeps repeated notes apart; a one-tick rest is its own gap.
    if (!(note == 0 && duration == 1)) con.tone(static_cast<float>(kSilentHz), 1);
  }
}

}  // namespace morbi
