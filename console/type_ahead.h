// Keys typed ahead: the old keyboard kept every key typed while the program was busy and handed
// them to the pauses that came next, so a key pressed during the march or a run answers a pause
// the player has not seen yet. The host keeps that by default, says in the caption bar how many
// keys wait, and on a teacher's choice drops the keys typed while a moment passes on the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/caption_choice.h"
#include "console/host.h"

namespace morbi {

/// What the host does with a key typed while the program is in a moment that passes on the
/// clock (the march, a run, the teacher's talk): keep it for the next pause, as the old
/// keyboard did, or drop it with the full buffer's blip.
enum class TypeAhead : std::uint8_t { Keep, Drop };

/// "keep" or "drop", as options and the settings file spell it.
std::string_view type_ahead_name(TypeAhead choice);
std::optional<TypeAhead> type_ahead_named(std::string_view name);

/// How the caption bar says that keys wait, in both languages ("{count}" stands for their
/// number), and that keys typed now are dropped, said in place of a caption's line that says
/// they are kept.
struct TypedAheadWords {
  std::string italian_one, italian_many;
  std::string english_one, english_many;
  std::string italian_dropped, english_dropped;
};

/// The caption's lines in the chosen language with, while `waiting` keys wait in the buffer, the
/// line saying so in the last of the bar's lines (in place of the third, or after the others).
/// Under Drop, the caption's line that says keys typed now are kept says they are dropped.
std::vector<std::string> lines_with_typed_ahead(const Caption& caption, CaptionChoice choice, std::size_t waiting,
                                                const TypedAheadWords& words, TypeAhead policy);

/// Whether a key typed now is dropped: under Drop, while the program says keys typed are typed
/// ahead (a moment that passes on the clock), whatever the caption bar shows or whether it shows.
bool drops_typed_key(TypeAhead choice, TypedKeys now);

}  // namespace morbi
