// Music strings ("MB T120 O1 MS L10 G ..."), parsed into the tones they sound. The parser is pure:
// it reads the string against the player's current settings and returns the steps, so a bad
// string is refused whole before any of it sounds.
//
// Pitch: each octave runs from C to B; octave 3 starts at middle C, 261.63 Hz, and holds A at
// 440 Hz, as such players counted; octave 4 is the default; equal temperament. Note numbers 1–84
// count semitones from C of octave 0 (N37 is middle C); N0 is a rest. Lengths: a note of length n lasts (60/T)·(4/n)
// seconds at tempo T (quarter notes per minute); each dot multiplies it by 1.5.
#pragma once

#include <string_view>
#include <vector>

namespace morbi {

/// The settings a music string changes; they last from one string to the next.
struct MusicSettings {
  bool background = false;       // MB queues the tones, MF (the default) waits for them
  int tempo = 120;               // T 32–255
  int octave = 4;                // O 0–6
  int note_length = 4;           // L 1–64
  int articulation_eighths = 7;  // MN 7/8 of a note sounds, MS 6/8, ML 8/8
};

struct MusicStep {
  enum class Kind { Foreground, Background, Tone };
  Kind kind = Kind::Tone;
  double frequency_hz = 0;  // 32767 for silence
  double ticks = 0;         // of 1/18.2 s
};

/// The frequency of note number 1–84 (1 is C of octave 0).
double note_frequency(int note_number);

/// The steps of a music string, starting from `settings` and leaving them as the string ends.
/// Throws ConsoleError naming the string and the 1-based position of a bad command; `settings`
/// is then unchanged.
std::vector<MusicStep> parse_music(std::string_view commands, MusicSettings& settings);

}  // namespace morbi
