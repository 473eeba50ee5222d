// Keys typed while a moment passes on the clock, as the captions speak of them: which cues are
// such moments, which of their lines says the keys are kept for later, and the caption bar's
// words for keys that wait or are dropped.
#pragma once

#include "caption/cues.h"

namespace morbi::cues {

/// The moments that pass on the clock while keys typed ahead pile up for the pauses after them:
/// the march, the title page held, the free swing, a hidden run, a replay, the teacher's talk, the
/// comparison and the lesson's farewell. The title box is not one: a key typed there skips the
/// march, as the game means it to.
bool passes_on_clock(const Cue& cue);

/// The line of a moment's caption that says keys typed during it are kept for later: the title
/// march's and the teacher's talk's second line; -1 for the others.
int kept_keys_line(const Cue& cue);

}  // namespace morbi::cues
