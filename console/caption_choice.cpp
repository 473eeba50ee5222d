/*
 * Spells and reads caption choices, steps through them, picks a caption's lines and settles a
 * run's first choice, in plain functions that keep nothing from one call to the next.
 */
#include "console/caption_choice.h"

#include "console/caption.h"

namespace morbi {

std::string_view caption_choice_name(CaptionChoice choice) {
  switch (choice) {
    case CaptionChoice::Italian: return "it";
    case CaptionChoice::English: return "en";
    case CaptionChoice::Off: break;
  }
  return "off";
}

// Matches exactly, small letters only: "IT" or an empty text gives nullopt, which callers can tell
// apart from a real Off.
std::optional<CaptionChoice> caption_choice_named(std::string_view name) {
  if (name == "off") return CaptionChoice::Off;
  if (name == "it") return CaptionChoice::Italian;
  if (name == "en") return CaptionChoice::English;
  return std::nullopt;
}

CaptionChoice next_caption_choice(CaptionChoice choice) {
  switch (choice) {
    case CaptionChoice::Italian: return CaptionChoice::English;
    case CaptionChoice::English: return CaptionChoice::Off;
    case CaptionChoice::Off: break;
  }
  return CaptionChoice::Italian;
}

const std::vector<std::string>& caption_lines(const Caption& caption, CaptionChoice choice) {
  // The function returns a reference, so the empty list must outlive the call; the other cases
  // refer into the caption itself and last only as long as it does.
  static const std::vector<std::string> kNone;
  switch (choice) {
    case CaptionChoice::Italian: return caption.italian;
    case CaptionChoice::English: return caption.english;
    case CaptionChoice::Off: break;
  }
  return kNone;
}

CaptionChoice language_of_locale(std::string_view locale) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The language is the locale's first part: "it" alone, or before "_", "-", "." or "@".
  if (locale.size() < 2 || lower(locale[0]) != 'i' || lower(locale[1]) != 't') return CaptionChoice::English;
  // Must come before the read of locale[2], which a two-letter text does not have. With a third
  // character, "it_CH" is Italian but "ita" is English.
  if (locale.size() == 2) return CaptionChoice::Italian;
  const char next = locale[2];
  return next == '_' || next == '-' || next == '.' || next == '@' ? CaptionChoice::Italian : CaptionChoice::English;
}

CaptionChoice starting_captions(std::optional<CaptionChoice> asked, std::optional<CaptionChoice> remembered,
                                std::optional<CaptionChoice> language, std::string_view locale) {
  // An Off that was asked for is still a value, so it wins here over a remembered language.
  if (asked) return *asked;
  if (remembered) return *remembered;
  if (language) return *language;
  return language_of_locale(locale);
}

}  // namespace morbi
