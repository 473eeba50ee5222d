// Whole games from the program's entry on a fixed clock: the key script answers from the same
// draws computed on a rig of its own, and every pause shows the screen it should.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/program.h"
#include "hosts/script/script_host.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

constexpr const char* kClock = "10:20:30";

// A leaderboard whose first `champions` places hold 99999 points and the rest are as a reset
// leaves them.
std::string board_text(int champions) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += i < champions ? "\"Campione\",99999\r\n" : "\"       \",0\r\n";
  return text;
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct WholeGame {
  std::string board;  // the leaderboard file at start-up
  std::array<TestPlay, 4> plays;
  std::function<void(GameScript&)> result;  // checks and keys from the result screen on
};

// Plays a game from start-up as "Mario" and answers no to every question of the closing menu.
// The right replies come from the same start-up on the same clock, on a rig of its own.
void play_whole_game(const WholeGame& game, const std::function<void(Rig&)>& after) {
  Rig oracle({.clock = kClock});
  std::ofstream(oracle.dir() / "graduor", std::ios::binary) << game.board;
  start_up(oracle.p);
  const auto finals = final_states_of_draws(oracle, 5);

  GameScript script;
  script.key().key().key();  // the introduction's three pauses (blanks: the name entry ignores them)
  script.expect_row("opening screen", 1, "        E' IL MOMENTO DI GIOCARE     ")
      .expect_row("opening screen", 14, "al massimo 10000 lire.")
      .expect_row("name entry", 23, "Inserisci il tuo nome: __________")
      .line("Mario");
  play_game(script, finals, false, game.plays);
  game.result(script);
  script.expect_row("closing menu", 10, "       Giochi ancora     ?(S/N)");
  for (int i = 0; i < 4; ++i) script.key(kEnter);

  Rig rig({.typed = script.keys(), .clock = kClock});
  std::ofstream(rig.dir() / "graduor", std::ios::binary) << game.board;
  script.attach(rig);
  EXPECT_THROW(program_entry(rig.p), ProgramEnd);
  EXPECT_TRUE(script.unreached().empty()) << "a screen the player should see never came";
  EXPECT_EQ(rig.host.keys_left(), 0u) << "the program ended before the closing menu's last question";
  EXPECT_EQ(rig.p.game.player_name, "Mario");
  after(rig);
}

struct UnplacedCase {
  const char* what;
  std::array<TestPlay, 4> plays;
  float winnings;
  std::string result_line;  // the winnings line, or the lost amount inside the frame
};

TEST(GameReplay, ResultWithoutAPlaceGoesStraightToTheClosingMenu) {
  const UnplacedCase cases[] = {
      {"a winning game",
       {{{true, "10000"}, {true, "5000"}, {false, "2000"}, {false, "655"}}},
       12345,
       "       Hai guadagnato 12345 lire."},
      {"a game that ends even",
       {{{true, "5"}, {false, "5"}, {true, "5"}, {false, "5"}}},
       0,
       "       Hai guadagnato     0 lire."},
      {"a game lost by one lira",
       {{{false, "2"}, {true, "1"}, {false, "1"}, {true, "1"}}},
       -1,
       "    Hai perso     1 lire"},
      {"every test lost at the largest stake",
       {{{false, "10000"}, {false, "10000"}, {false, "10000"}, {false, "10000"}}},
       -40000,
       "    Hai perso 40000 lire"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Twenty champions: no result finds a place, and a loss never touches the file anyway.
    const std::string board = board_text(20);
    const WholeGame game{board, c.plays, [&](GameScript& script) {
                           if (c.winnings >= 0) {
                             script.expect_row("winnings", 11, c.result_line);
                           } else {
                             expect_losing_frame(script, c.result_line);
                           }
                           script.key();
                         }};
    play_whole_game(game, [&](Rig& rig) {
      EXPECT_EQ(rig.p.game.winnings, c.winnings);
      EXPECT_EQ(file_text(rig.dir() / "graduor"), board) << "a result without a place changed the file";
      EXPECT_FALSE(rig.con.background_music()) << "the podium was shown";
    });
  }
}

struct PlacedCase {
  int champions;  // entries above the player
  bool podium;
};

TEST(GameReplay, PlacedResultGoesThroughPodiumForTheTopThreeThenTableAndFile) {
  const PlacedCase cases[] = {{0, true}, {2, true}, {3, false}, {19, false}};
  for (const auto& c : cases) {
    const int place = c.champions + 1;
    SCOPED_TRACE("place " + std::to_string(place));
    const WholeGame game{board_text(c.champions),
                         {{{true, "10000"}, {true, "5000"}, {false, "2000"}, {false, "655"}}},
                         [&](GameScript& script) {
                           script.expect_row("winnings", 11, "       Hai guadagnato 12345 lire.")
                               .key()
                               .expect_row("leaderboard", 1, "  Complimenti, ottima prestazione !!!")
                               .key();
                         }};
    play_whole_game(game, [&](Rig& rig) {
      EXPECT_EQ(rig.p.game.winnings, 12345);
      EXPECT_EQ(rig.con.background_music(), c.podium) << "the podium's fanfare for place " << place;
      std::istringstream file(file_text(rig.dir() / "graduor"));
      std::string record;
      for (int i = 1; i <= place; ++i) std::getline(file, record);
      EXPECT_EQ(record, "\"Mario\",12345\r") << "the file lacks the player at place " << place;
    });
  }
}

// A window closed as soon as the podium's fanfare starts: the first tone queued in the
// background mode.
class ClosedAtThePodium : public ScriptHost {
 public:
  using ScriptHost::ScriptHost;
  void schedule_tone(const ToneEvent& tone) override {
    ScriptHost::schedule_tone(tone);
    if (!tone.foreground) throw ProgramEnd{0};
  }
};

TEST(GameReplay, APlacedResultIsOnDiskBeforeThePodiumAndTheTable) {
  const std::array<TestPlay, 4> plays{{{true, "10000"}, {true, "5000"}, {false, "2000"}, {false, "655"}}};
  const std::string expected = "\"Mario\",12345\r\n" + board_text(0).substr(0, 19 * 13);
  for (const bool at_podium : {true, false}) {
    SCOPED_TRACE(at_podium ? "the window closed at the podium" : "the keys run out at the table");
    Rig oracle({.clock = kClock});
    std::ofstream(oracle.dir() / "graduor", std::ios::binary) << board_text(0);
    start_up(oracle.p);
    GameScript script;
    script.key().key().key().line("Mario");
    play_game(script, final_states_of_draws(oracle, 5), false, plays);
    script.key();  // the winnings screen; nothing is typed after it

    const std::filesystem::path dir = make_test_dir();
    std::ofstream(dir / "graduor", std::ios::binary) << board_text(0);
    ClosedAtThePodium host(rig_script_options({.typed = script.keys(), .clock = kClock}, dir));
    Console con(host);
    Program p(con);
    if (at_podium) {
      EXPECT_THROW(program_entry(p), ProgramEnd);
      EXPECT_TRUE(con.background_music()) << "the program did not reach the podium";
    } else {
      // Without the fanfare's end the podium never runs: place 4 goes straight to the table.
      std::ofstream(dir / "graduor", std::ios::binary)
          << "\"A\",99999\r\n\"B\",99999\r\n\"C\",99999\r\n" + board_text(0).substr(0, 17 * 13);
      EXPECT_THROW(program_entry(p), ScriptExhausted);
      EXPECT_NE(text_dump(con.adapter()).find("Complimenti"), std::string::npos) << "the table was not shown";
    }
    const std::string file = file_text(dir / "graduor");
    if (at_podium) {
      EXPECT_EQ(file, expected) << "the result was not on disk when the podium began";
    } else {
      EXPECT_NE(file.find("\"Mario\",12345\r\n"), std::string::npos) << "the result was not on disk at the table";
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
}  // namespace morbi::test
