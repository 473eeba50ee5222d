// The cue's caption: its kind, and its lines in each language (the texts are still to come).
#include "caption/cue_kind.h"

namespace morbi::cues {

Caption caption_of(const Cue& cue) {
  Caption caption;
  caption.kind = kind_of(cue);
  return caption;
}

}  // namespace morbi::cues
