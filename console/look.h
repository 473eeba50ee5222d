// What a player chooses to see and hear of the game, and what one run asks for over it. Every
// host shows the game by a Look; the window remembers the player's between runs and the page
// keeps it in the browser's storage. None of it changes what the program draws, plays or writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/caption_choice.h"

namespace morbi {

/// The host's colours for the adapter's. Standard: the adapter's own. Bright, for a projector:
/// the graphics palettes in their high-intensity colours (palette 0 light green, light red,
/// yellow; palette 1 light cyan, light magenta, white), and a background of colours 0-7 shown
/// in its high-intensity form wherever that sets the text on it further apart (on a graphics
/// screen the text is colour 3; on a text screen each cell's own foreground). A graphics colour
/// that is the background's own in the standard palette stays the background's. Screen memory
/// is the same either way.
enum class Palette : std::uint8_t { Standard, Bright };

/// The player's choices: the window's size (0 × 0 is the default size for the desktop), full
/// screen, the palette, the captions beside the picture and the sound turned off (F10: the
/// device stays open and the game keeps its pace).
struct Look {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  Palette palette = Palette::Standard;
  CaptionChoice captions = CaptionChoice::Off;
  bool silenced = false;
  bool operator==(const Look&) const = default;
};

/// What one run asks for over the player's look (its command line, its page's address). It
/// holds for that run only: none of it is remembered.
struct LookOverrides {
  std::optional<bool> fullscreen{};         // --fullscreen (true) or --window (false)
  std::optional<int> scale{};               // the window as scale × 320×240 pixels
  std::optional<Palette> palette{};         // the host's colours for the screen
  std::optional<CaptionChoice> captions{};  // off, or the language of the captions
  std::optional<CaptionChoice> lang{};      // the captions' language when nothing else chose
  bool mute = false;                        // no sound device at all; the game keeps the same pace
};

/// The look a run starts with: the one the player left, with the run's full screen and palette
/// over it and the captions by starting_captions (the run's, else those the host key left, else
/// the run's language, else the locale's). The window's size is the window's own to settle.
Look starting_look(Look remembered, std::optional<CaptionChoice> remembered_captions, const LookOverrides& run,
                   std::string_view locale);

/// "standard" or "bright": the palette as options, the settings file and the page spell it.
std::string_view palette_name(Palette palette);
/// The palette of that name; nullopt for any other text.
std::optional<Palette> palette_named(std::string_view name);

}  // namespace morbi
