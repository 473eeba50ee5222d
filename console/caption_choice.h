// Which lines of a caption a host shows beside the picture: none, the Italian or the English
// ones; how that choice is spelled in options and in the settings file, how the host key steps
// through it, and how a run's first choice is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace morbi {

enum class CaptionChoice : std::uint8_t { Off, Italian, English };

/// "off", "it" or "en": the choice as options and the settings file spell it.
std::string_view caption_choice_name(CaptionChoice choice);
/// The choice of that name; nullopt for any other text.
std::optional<CaptionChoice> caption_choice_named(std::string_view name);

/// The host key's next choice: Italian, English, off, Italian again.
CaptionChoice next_caption_choice(CaptionChoice choice);

/// The caption's lines in the chosen language; none when captions are off.
const std::vector<std::string>& caption_lines(const Caption& caption, CaptionChoice choice);

/// Italian for a locale of the Italian language ("it", "it_IT.UTF-8", "it-CH", "IT"), English
/// for any other (and for none).
CaptionChoice language_of_locale(std::string_view locale);

/// The choice a run starts with: the one asked for on the command line (or the page's
/// address), else the one the host key left last time, else the language asked for, else the
/// locale's.
CaptionChoice starting_captions(std::optional<CaptionChoice> asked, std::optional<CaptionChoice> remembered,
                                std::optional<CaptionChoice> language, std::string_view locale);

}  // namespace morbi
