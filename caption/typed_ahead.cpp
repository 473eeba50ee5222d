/*
 * Tells which cues run on while keys typed ahead wait, and copies the caption bar's phrases for
 * such keys, Italian before English.
 */
#include "caption/typed_ahead.h"

#include <string>
#include <variant>

#include "caption/words.h"

namespace morbi::cues {

bool passes_on_clock(const Cue& cue) {
  // Any moment but the title box counts, so one added to the enum later passes by default.
  if (const auto* passing = std::get_if<Passing>(&cue)) return passing->moment != Moment::TitleBox;
  return std::holds_alternative<HiddenRun>(cue) || std::holds_alternative<Replay>(cue);
}

// The result counts lines from 0, so 1 is the second.
int kept_keys_line(const Cue& cue) {
  const auto* passing = std::get_if<Passing>(&cue);
  return passing && (passing->moment == Moment::TitleMarch || passing->moment == Moment::TitleSilence ||
                     passing->moment == Moment::LessonTalk)
             ? 1
             : -1;
}

TypedAheadWords typed_ahead_words() {
  const Words& it = italian_words();
  const Words& en = english_words();
  return {std::string(it.typed_ahead_one),  std::string(it.typed_ahead_many), std::string(en.typed_ahead_one),
          std::string(en.typed_ahead_many), std::string(it.keys_dropped),     std::string(en.keys_dropped)};
}

}  // namespace morbi::cues
