/*
 * Turns a music string into a list of steps: tones, silences and changes between foreground and
 * background. MusicParser reads one command letter at a time, and each command takes its own
 * number, sign and dots from the shared position. Tempo, octave, length and articulation live in a
 * copy of the caller's settings, so they act on later notes. parse_music hands that copy back only
 * after the whole string has parsed; an error thrown midway leaves the caller's settings as they
 * were.
 */
#include "console/music_string.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "console/console.h"

namespace morbi {
namespace {

// Semitones of the natural notes above C, for A to G.
constexpr int kNaturalSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
constexpr int kMiddleAIndex = 3 * 12 + 9;  // A of octave 3, 440 Hz (octave 3 starts at middle C)

class MusicParser {
 public:
  MusicParser(std::string_view text, MusicSettings settings) : text_(text), s_(settings) {}

  // Call it once: the steps are moved out to the caller. settings() then holds what the string
  // left in force.
  std::vector<MusicStep> parse() {
    while (true) {
      skip_blanks();
      if (at_end()) break;
      const std::size_t start = pos_;
      const char c = upper(text_[pos_++]);
      switch (c) {
        case 'M': mode(start); break;
        case 'T': s_.tempo = number_in(start, "tempo T", 32, 255); break;
        case 'O': s_.octave = number_in(start, "octave O", 0, 6); break;
        case 'L': s_.note_length = number_in(start, "note length L", 1, 64); break;
        case 'P': {
          const int length = number_in(start, "pause P", 1, 64);
          silence(length_ticks(length, dots()));
          break;
        }
        case 'N': {
          // Note numbers start at 1 and indexes at 0, so 46 becomes index 45, the A of 440 Hz; 0
          // is a rest.
          const int number = number_in(start, "note number N", 0, 84);
          const double ticks = length_ticks(s_.note_length, dots());
          if (number == 0) silence(ticks);
          else note(number - 1, ticks);
          break;
        }
        // Going past the lowest or highest octave stays there, as the octave command allows
        // no more.
        case '<':
          if (s_.octave > 0) --s_.octave;
          break;
        case '>':
          if (s_.octave < 6) ++s_.octave;
          break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': named_note(start, c); break;
        default: fail(start, std::string("unknown command '") + text_[start] + "'");
      }
    }
    return std::move(steps_);
  }

  const MusicSettings& settings() const { return s_; }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  static char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  bool is_digit() const { return !at_end() && std::isdigit(static_cast<unsigned char>(text_[pos_])); }
  void skip_blanks() {
    while (!at_end() && text_[pos_] == ' ') ++pos_;
  }

  // Callers pass the start of the command, so the reported position, counted from 1, points at its
  // letter and not at the bad number.
  [[noreturn]] void fail(std::size_t at, const std::string& what) const {
    throw ConsoleError("music string \"" + std::string(text_) + "\", position " + std::to_string(at + 1) + ": " + what);
  }

  // Digits right after the command; at most five are read so a long run cannot overflow.
  std::optional<int> digits() {
    if (!is_digit()) return std::nullopt;
    long value = 0;
    while (is_digit()) {
      if (value < 100000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    return static_cast<int>(value);
  }

  // Blanks may stand between the command and its number, so "T 120" reads like "T120".
  int number_in(std::size_t start, const char* what, int low, int high) {
    skip_blanks();
    const std::optional<int> n = digits();
    if (!n) fail(start, std::string(what) + " needs a number");
    if (*n < low || *n > high)
      fail(start, std::string(what) + std::to_string(*n) + " out of range " + std::to_string(low) + "-" +
                      std::to_string(high));
    return *n;
  }

  int dots() {
    int count = 0;
    while (!at_end() && text_[pos_] == '.') {
      ++count;
      ++pos_;
    }
    return count;
  }

  // The foreground and background changes become steps of their own, keeping their place among the
  // tones; the articulations only change how later notes are split.
  void mode(std::size_t start) {
    // At the end of the text this is a zero character, which falls to the default case and is
    // reported there.
    const char m = at_end() ? '\0' : upper(text_[pos_]);
    switch (m) {
      case 'F':
        s_.background = false;
        steps_.push_back({MusicStep::Kind::Foreground});
        break;
      case 'B':
        s_.background = true;
        steps_.push_back({MusicStep::Kind::Background});
        break;
      case 'N': s_.articulation_eighths = 7; break;
      case 'L': s_.articulation_eighths = 8; break;
      case 'S': s_.articulation_eighths = 6; break;
      default:
        fail(start, "unknown command 'M' followed by " +
                        (at_end() ? std::string("nothing") : "'" + std::string(1, text_[pos_]) + "'"));
    }
    ++pos_;
  }

  // At tempo 120 a length of 4 lasts 60/120 × 4/4 = 0.5 s, or 9.1 ticks; one dot makes it 13.65.
  // Each further dot multiplies by 1.5 again.
  double length_ticks(int length, int dot_count) const {
    double seconds = (60.0 / s_.tempo) * (4.0 / length);
    for (int i = 0; i < dot_count; ++i) seconds *= 1.5;
    return seconds * kTicksPerSecond;
  }

  // The order is fixed: letter, sign, length, dots. A length given here holds for this note alone.
  void named_note(std::size_t start, char letter) {
    int index = s_.octave * 12 + kNaturalSemitone[letter - 'A'];
    if (!at_end() && (text_[pos_] == '#' || text_[pos_] == '+')) {
      ++index;
      ++pos_;
    } else if (!at_end() && text_[pos_] == '-') {
      --index;
      ++pos_;
    }
    int length = s_.note_length;
    if (is_digit()) {
      const int n = *digits();
      if (n < 1 || n > 64) fail(start, "note length " + std::to_string(n) + " out of range 1-64");
      length = n;
    }
    const double ticks = length_ticks(length, dots());
    // Checked after the sign, which may cross an octave: C- in octave 3 is index 35, the B below,
    // but C- in octave 0 gives -1 and B+ in octave 6 gives 84.
    if (index < 0 || index > 83) fail(start, "note below octave 0 or above octave 6");
    note(index, ticks);
  }

  void note(int index, double ticks) {
    // The note sounds for some eighths of its length and silence fills the rest, so the pace stays
    // the same. With 7 eighths, 9.1 ticks split into 7.9625 and 1.1375; with 8 no silence is
    // added.
    const double sounding = ticks * s_.articulation_eighths / 8.0;
    steps_.push_back({MusicStep::Kind::Tone, note_frequency(index + 1), sounding});
    if (ticks - sounding > 0) silence(ticks - sounding);
  }

  void silence(double ticks) { steps_.push_back({MusicStep::Kind::Tone, kSilentHz, ticks}); }

  // A view, not a copy: the caller's text must outlive the parser.
  std::string_view text_;
  MusicSettings s_;
  std::size_t pos_ = 0;
  std::vector<MusicStep> steps_;
};

}  // namespace

double note_frequency(int note_number) { return 440.0 * std::pow(2.0, (note_number - 1 - kMiddleAIndex) / 12.0); }

std::vector<MusicStep> parse_music(std::string_view commands, MusicSettings& settings) {
  MusicParser parser(commands, settings);
  std::vector<MusicStep> steps = parser.parse();
  settings = parser.settings();
  return steps;
}

}  // namespace morbi
