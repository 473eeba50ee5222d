// One game of one player: the opening screen, the example, the four tests and the result.
#include <cmath>
#include <string>

#include "app/program.h"
#include "app/text_screen.h"
#include "caption/cues.h"
#include "console/cp437.h"
#include "console/rounding.h"
#include "game/questions.h"
#include "game/quiz.h"
#include "ranking/leaderboard.h"
#include "ranking/podium.h"
#include "scene/scene.h"
#include "sim/model.h"

namespace morbi {
namespace {

// The example's explanation fills rows 2 to 10 of the graphics screen's text grid: the first
// eight lines are 40 characters and run on into the next row without a line end.
constexpr std::string_view kExampleText[] = {
    "Ora ti verra'mostrato un test di esempio", "fuori quota. Osservando il solo moto del",
    "carrello per 1 secondo a partire da con-", "dizioni iniziali stabilite a caso dovrai",
    "dire se la sfera 1 si trova a sinistra o", "a destra rispetto alla verticale passan-",
    "te per il carrello,  e se la sfera  2 si", "trova a sinistra o a destra rispetto al-",
    "la verticale passante per la sfera 1."};

void show_example_screen(Program& p) {
  p.con.screen_mode(ScreenMode::Graphics);
  p.con.graphics_colour(4, 0);
  p.con.clear();
  p.con.locate(2, 1);
  const std::size_t last = std::size(kExampleText) - 1;
  for (std::size_t i = 0; i <= last; ++i) p.con.print(kExampleText[i], i == last ? LineEnd::Yes : LineEnd::No);
}

void show_betting_begins(Program& p) {
  p.con.clear();
  p.con.locate(5, 1, false);
  // Each piece too long for the rest of its row starts the next one, so they stand on rows 5–7.
  p.con.print("Questo  era un  semplice esempio, ma da");
  p.con.print("ora incomincerai a scommettere veramen-");
  p.con.print("te.", LineEnd::Yes);
}

// The questions of the coming test, as sentences, from row 10.
void show_question_listing(Program& p, int test_number) {
  p.con.clear();
  p.con.locate(6, 18);
  p.con.print_formatted("TEST #", p.game.test_number, LineEnd::Yes);
  p.con.print("", LineEnd::Yes);
  p.con.print("Le domande cui sarai sottoposto sono:", LineEnd::Yes);
  p.con.print("", LineEnd::Yes);
  for (QuestionKind kind : quiz_variant(test_number).questions) {
    const Question& q = question(kind);
    for (std::string_view line : q.text_lines) p.con.print(line);
    p.con.print(q.listing_end, LineEnd::Yes);
  }
  cues::say(p.con, cues::TestListing{.test = test_number, .asked = quiz_variant(test_number).questions});
}

// The hidden run of a test and the test that asks about it (the example before the stakes).
void play_test(Program& p, int test_number) {
  p.sim.run.pendulum = PendulumView::Hidden;
  randomize_initial_conditions(p.con.random_source(), p.sim.initial);
  cues::say(p.con, cues::HiddenRun{.test = p.game.stakes == Stakes::Taken ? test_number : kExampleTest});
  simulate_pendulum(p.con, p.sim);
  clear_text_rows(p.con);
  run_test(p.con, p.sim, p.game, test_number);
}

void show_winnings(Program& p) {
  p.con.clear();
  p.con.locate(11, 1);
  p.con.print_formatted("       Hai guadagnato ##### lire.", p.game.winnings, LineEnd::Yes);
  cues::say(p.con, cues::Winnings{.amount = p.game.winnings});
  p.con.wait_key();
  p.con.clear();
  if (!place_score(p.leaderboard, p.game.player_name, p.game.winnings)) return;
  // On disk before the podium and the table: a window closed there loses nothing. The save
  // merges with the file as other games left it, so the place shown is the place on disk.
  save_leaderboard(p.con, p.leaderboard);
  const int place = p.leaderboard.place.value_or(0);
  if (place >= 1 && place <= 3) show_podium(p.con, p.leaderboard.podium, place);
  show_leaderboard(p.con, p.leaderboard, place);
}

// The frame of the loss screen, in double lines.
constexpr auto kLossTop = cp437("╔══════════════════════════════╗");
constexpr auto kLossSide = cp437("║                              ║");
constexpr auto kLossBottom = cp437("╚══════════════════════════════╝");

void show_loss(Program& p) {
  begin_text_screen(p.con, 80, 14, 0);

  p.con.locate(9, 25, false);
  p.con.print(kLossTop, LineEnd::Yes);
  for (int row = 10; row <= 16; ++row) {
    p.con.locate(row, 25);
    p.con.print(kLossSide, LineEnd::Yes);
  }
  p.con.locate(17, 25);
  p.con.print(kLossBottom, LineEnd::Yes);

  p.con.locate(11, 27);
  p.con.print_formatted("    Hai perso ##### lire", std::fabs(p.game.winnings), LineEnd::Yes);
  p.con.locate(15, 27);
  p.con.print("    SEI FUORI CLASSIFICA", LineEnd::Yes);
  cues::say(p.con, cues::Loss{.amount = std::fabs(p.game.winnings)});
  p.con.wait_key();
}

}  // namespace

void show_opening_screen(Program& p) {
  begin_text_screen(p.con, 40, 12, 0);
  p.con.print("        E' IL MOMENTO DI GIOCARE     ", LineEnd::Yes);
  p.con.locate(10, 1);
  p.con.text_colour(3, 0, 0);
  p.con.print(" Ora sarai sottoposto  a quattro test.", LineEnd::Yes);
  p.con.print("", LineEnd::Yes);
  p.con.print("Hai un capitale iniziale di 40000 lire,", LineEnd::Yes);
  p.con.print("e su ciascun quesito potrai scommettere", LineEnd::Yes);
  p.con.print("al massimo 10000 lire.", LineEnd::Yes);
  // No pause: the name entry follows on row 23 of this screen.
}

void run_game(Program& p) {
  show_example_screen(p);
  cues::say(p.con, cues::KeyPause{.screen = cues::PauseScreen::ExampleIntro});
  p.con.wait_key();

  // The example: test 1's questions without a stake; whatever it does to the winnings is dropped.
  p.sim.run.pendulum = PendulumView::Hidden;
  p.sim.run.end_time_s = 0.95f;
  p.game.stakes = Stakes::None;
  play_test(p, 1);

  show_betting_begins(p);
  cues::say(p.con, cues::KeyPause{.screen = cues::PauseScreen::ExampleOver});
  p.con.wait_key();

  p.game.winnings = 0;
  p.game.tests.clear();
  p.game.stakes = Stakes::Taken;
  p.game.test_number = 1;
  while (p.game.test_number <= 4) {
    const int test_number = round_to_int(p.game.test_number);
    show_question_listing(p, test_number);
    p.con.wait_key();
    play_test(p, test_number);
    p.game.test_number = p.game.test_number + 1;
  }

  if (may_enter_leaderboard(p.game.winnings)) {
    show_winnings(p);
  } else {
    show_loss(p);
  }
  ++p.game.games_played;
}

}  // namespace morbi
