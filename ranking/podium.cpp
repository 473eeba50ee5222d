// The podium celebration: the podium picture, the three figures in the order of the place, the
// fanfare in the background and the three banners waving for thirteen cycles.
#include "ranking/podium.h"

#include <array>
#include <string>

#include "caption/cues.h"

namespace morbi {
namespace {

constexpr std::size_t kBannerItems = 79;
constexpr std::size_t kBannerWords = 80;
constexpr std::size_t kFigureItems = 424;
constexpr std::size_t kFigureWords = 425;

struct Spot {
  int x;
  int y;
};

// Left, middle (the highest step) and right.
constexpr std::array<Spot, 3> kFigureSpots{{{185, 92}, {221, 84}, {257, 100}}};
constexpr std::array<Spot, 3> kBannerSpots{{{23, 27}, {47, 19}, {71, 35}}};

// Banner image numbers (1–6) at the three spots, phase by phase: the side flags swing through
// frames 1-2-3 in opposite senses, the middle one through 4-5-6.
constexpr std::array<std::array<int, 3>, 4> kBannerPhases{{{1, 5, 3}, {2, 6, 2}, {3, 5, 1}, {2, 4, 2}}};
constexpr int kBannerCycles = 13;
// The pause after each phase of the banners' wave, on the clock: the flags wave at one pace on
// every machine.
constexpr double kPhasePause_s = 0.15;

constexpr std::string_view kFanfare =
    "MB T120 O1 MS L10 G L6 G L8 G O2 L4 CC DD L3 G L8 E L6 C P8 L6 E L8 C O1 L4 A O2 F P6 L6 D O1 L8 B O2 L4 C";

}  // namespace

void load_podium_sprites(Console& con, PodiumSprites& podium) {
  for (std::size_t i = 0; i < podium.banners.size(); ++i)
    podium.banners[i] = con.read_sprite("BAN" + std::to_string(i + 1), kBannerItems, kBannerWords);
  for (std::size_t i = 0; i < podium.figures.size(); ++i)
    podium.figures[i] = con.read_sprite("OMPOD" + std::to_string(i + 1), kFigureItems, kFigureWords);
  // The podium picture too: a missing or damaged one stops the program here, before anyone has
  // played, rather than between a player's placing and the table.
  podium.picture = con.read_screen_image("PODIO");
  if (std::size_t{podium.picture.offset} + podium.picture.bytes.size() > static_cast<std::size_t>(kGraphicsBytes))
    throw ConsoleError("'PODIO': its " + std::to_string(podium.picture.bytes.size()) + " bytes at offset " +
                       std::to_string(podium.picture.offset) + " run past the " + std::to_string(kGraphicsBytes) +
                       " bytes of graphics screen memory");
}

void show_podium(Console& con, const PodiumSprites& podium, int place) {
  if (place < 1 || place > 3) return;
  con.screen_mode(ScreenMode::Graphics);
  con.graphics_colour(3, 0);
  con.clear();
  con.load_screen(podium.picture);

  // Place 1 puts figures 1, 2, 3 from left to right; each place after it turns them by one.
  for (std::size_t spot = 0; spot < kFigureSpots.size(); ++spot) {
    const std::size_t figure = (spot + static_cast<std::size_t>(place) - 1) % 3;
    con.place(kFigureSpots[spot].x, kFigureSpots[spot].y, podium.figures[figure], Placement::Xor);
  }

  con.music(kFanfare);
  cues::say(con, cues::Podium{.place = place});

  for (int cycle = 0; cycle < kBannerCycles; ++cycle) {
    for (const auto& phase : kBannerPhases) {
      for (std::size_t spot = 0; spot < kBannerSpots.size(); ++spot)
        con.place(kBannerSpots[spot].x, kBannerSpots[spot].y, podium.banners[static_cast<std::size_t>(phase[spot] - 1)],
                  Placement::Overwrite);
      con.pause(kPhasePause_s);
    }
  }
}

}  // namespace morbi
