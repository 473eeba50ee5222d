// A cue's kind with its values as one line ("question test=1 slot=1 sphere=1 asks=position"):
// what tests and tools read beside each screen, the same whatever the language.
#pragma once

#include <string>

#include "caption/cues.h"

namespace morbi::cues {

std::string kind_of(const Cue& cue);

}  // namespace morbi::cues
