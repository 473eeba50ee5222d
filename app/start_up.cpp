// Start-up: the seed from the clock, the title box while the sprites load, the title page with
// the credits line while the leaderboard loads and the march plays, and the model's parameters.
#include <cmath>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/text_screen.h"
#include "caption/cues.h"
#include "console/cp437.h"
#include "console/rounding.h"
#include "lesson/lesson.h"
#include "music/march.h"
#include "ranking/leaderboard.h"
#include "ranking/podium.h"

namespace morbi {
namespace {

// The title box: double horizontal bars with single verticals.
constexpr auto kTitleTop = cp437("╒═════════════════════╕");
constexpr auto kTitleBlank = cp437("│                     │");
constexpr auto kTitleName = cp437("│    MORBILANTESCA    │");
constexpr auto kTitleBottom = cp437("╘═════════════════════╛");
constexpr std::string_view kTitleBox[] = {kTitleTop, kTitleBlank, kTitleName, kTitleBlank, kTitleBottom};

// The credits line fills columns 53–78 of row 24 on the title page.
constexpr std::string_view kCreditsLine = " Realizzato dal corso TdS ";
static_assert(kCreditsLine.size() == 26);

// A two-digit field of the clock string as a real; anything but digits counts as 0, so an odd
// clock can only change the seed, never stop the program.
float clock_field(const std::string& clock, std::size_t first) {
  float value = 0;
  for (std::size_t i = first; i < first + 2 && i < clock.size(); ++i) {
    const char c = clock[i];
    value = value * 10 + static_cast<float>(c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return value;
}

void seed_random_generator(Program& p) {
  const std::string clock = p.con.time_of_day();
  p.clock_H = clock_field(clock, 0);
  p.clock_M = clock_field(clock, 3);
  p.clock_S = clock_field(clock, 6);
  p.con.seed(seed_from_clock(p.clock_H, p.clock_M, p.clock_S));
}

void show_title_box(Program& p) {
  Console& con = p.con;
  begin_text_screen(con, 40, 15, 0);

  con.text_colour(10, 0);
  int row = 7;
  for (std::string_view text : kTitleBox) {
    con.locate(row++, 9);
    con.print(text, LineEnd::Yes);
  }

  con.text_colour(15, 0);
  con.locate(17, 5, false);
  con.print("       TEORIA DEI SISTEMI      ", LineEnd::Yes);
}

void show_title_page(Program& p) {
  Console& con = p.con;
  con.set_width(80);
  con.clear();
  // The file's own header offset is ignored: the page always starts at the top of the screen.
  con.load_screen(con.read_screen_image(p.title_file), 0);
  con.text_colour(12, 1, 0);
  con.locate(24, 53, false);
  con.print(kCreditsLine);
}

constexpr double kTitleBoxSeconds = 1.5;

void set_introduction_run(Program& p) {
  p.sim.physical = PhysicalParams{};
  p.sim.initial = InitialConditions{};
  p.sim.initial.theta1_deg = -30;
  p.sim.run.end_time_s = 2;
  p.sim.run.pendulum = PendulumView::Shown;
}

}  // namespace

int seed_from_clock(float H, float M, float S) { return round_to_int((10 * H + M + S) * std::floor(S / 10 + M)); }

void start_up(Program& p) {
  seed_random_generator(p);
  p.con.key_labels_off();
  show_title_box(p);
  cues::say(p.con, cues::Passing{.moment = cues::Moment::TitleBox});
  p.title_file = kTitlePageFile;
  p.leaderboard.file = kLeaderboardFile;
  load_podium_sprites(p.con, p.leaderboard.podium);
  load_lesson_pictures(p.con, p.lesson);
  // The files load in no time on a modern machine; hold the title box for a moment so the
  // player sees it, as they did while the disk turned. Keys typed meanwhile wait in the buffer.
  p.con.pause(kTitleBoxSeconds);
  show_title_page(p);
  const cues::Moment march = !p.start.skip_march
                                 ? (p.con.sound_heard() ? cues::Moment::TitleMarch : cues::Moment::TitleSilence)
                                 : cues::Moment::TitlePage;
  cues::say(p.con, cues::Passing{.moment = march, .lesson_next = p.start.lesson_only});
  load_leaderboard(p.con, p.leaderboard);
  // One look at the keyboard: a key pressed while the files loaded skips the march and is used
  // up here, so the introduction still waits for a fresh key. Skipping the march by choice is
  // that look finding such a key, so nothing typed is used up; the title page then stays for
  // the moment the title box did, so it is seen at all.
  if (p.start.skip_march) p.con.pause(kTitleBoxSeconds);
  else if (p.con.poll_key().empty()) play_march(p.con, p.note_frequencies);
  set_introduction_run(p);
}

}  // namespace morbi
