// The caption at every wait of the golden games says what that screen shows: each screen of the
// checked-in transcripts is recognised by its own text, and its caption's kind must name it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/golden_transcript.h"

namespace {

// A screen of a transcript and the kind of its caption.
struct Screen : morbi::test::TranscriptScreen {
  std::string kind;

  bool shows(const std::string& text) const {
    for (const auto& [row, line] : rows)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  bool row_shows(int row, const std::string& text) const {
    const auto found = rows.find(row);
    return found != rows.end() && found->second.find(text) != std::string::npos;
  }
};

// The transcript's screens; the captions' lines read "kind: …" under the same "== NAME".
std::vector<Screen> read_case(const std::string& dir) {
  std::vector<Screen> screens;
  for (morbi::test::TranscriptScreen& screen : morbi::test::read_transcript(dir))
    screens.push_back({std::move(screen), {}});
  std::istringstream captions(morbi::test::read_golden_file(dir + "/captions.txt"));
  std::size_t at = 0;
  std::string name;
  for (std::string line; std::getline(captions, line);) {
    if (line.rfind("== ", 0) == 0) {
      name = line.substr(3);
    } else if (line.rfind("kind: ", 0) == 0) {
      while (at < screens.size() && screens[at].name != name) ++at;
      if (at < screens.size()) screens[at].kind = line.substr(6);
    }
  }
  return screens;
}

const char* const kLessonHeadings[] = {
    "RIASSUNTO", "NOTAZIONE", "IL  SISTEMA", "LINEARIZZAZIONE", "OSSERVABILITA'", "STIMATORE  ASINTOTICO", "SOLUZIONE"};

// What the screen shows, as the start of the kind its caption must have; `test` follows the
// game from screen to screen (0 for the example).
std::string expected_kind(const Screen& s, int& test) {
  const std::string t = "test=" + std::to_string(test);
  const bool snapshot = s.name.rfind("at-", 0) == 0;
  if (s.row_shows(9, "MORBILANTESCA")) return "passing moment=title-box";
  if (s.row_shows(24, "Realizzato dal corso")) return "passing moment=title-march";
  if (s.shows("Eccolo:")) return "key-pause screen=invitation";
  if (s.rows.size() == 1 && s.row_shows(23, "Tempo sec. : 2.05")) return "key-pause screen=free-swing-over";
  if (s.row_shows(1, "Il sistema che")) return "key-pause screen=explanation";
  if (s.shows("Inserisci il tuo nome"))
    return s.shows("E' IL MOMENTO DI GIOCARE") ? "name-entry first-game=yes" : "name-entry first-game=no";
  if (s.row_shows(2, "Ora ti verra'mostrato")) {
    test = 0;
    return "key-pause screen=example-intro";
  }
  if (s.shows("Questo  era un  semplice esempio")) return "key-pause screen=example-over";
  if (s.row_shows(8, "Le domande cui sarai sottoposto sono:")) {
    test = std::stoi(s.rows.at(6).substr(s.rows.at(6).find("TEST ") + 5));
    return "test-listing test=" + std::to_string(test);
  }
  if (s.row_shows(21, "Complimenti, hai indovinato!")) return "verdict " + t + " right=yes";
  if (s.row_shows(21, "Mi dispiace, la tua risposta e'errata.")) return "verdict " + t + " right=no";
  if (s.row_shows(13, "Bene, ora vediamo se hai ragione")) return "replay-ahead " + t;
  if (s.row_shows(13, "Quanto scommetti ?")) return "stake " + t;
  if (s.row_shows(16, "(S o D)") || s.row_shows(16, "verso sinistra (-) ?")) return "question " + t + " slot=2";
  if (s.row_shows(12, "(S o D)") || s.row_shows(12, "verso sinistra (-) ?")) return "question " + t + " slot=1";
  if (s.shows("Hai guadagnato")) return "winnings";
  if (s.shows("Hai perso")) return "loss";
  if (s.row_shows(1, "Complimenti, ottima prestazione")) return "leaderboard";
  if (s.row_shows(16, "Riinizializzo la classifica?")) return "menu-question ask=reset-board";
  if (s.row_shows(14, "Vedi la lezione")) return "menu-question ask=see-lesson";
  if (s.row_shows(12, "Un altro giocatore?")) return "menu-question ask=another-player";
  if (s.row_shows(10, "Giochi ancora")) return "menu-question ask=play-again";
  for (int page = 1; page <= 7; ++page)
    if (s.row_shows(1, kLessonHeadings[page - 1])) return "lesson-page page=" + std::to_string(page);
  if (s.row_shows(23, "Pendolo reale"))
    return s.rows.count(15) ? "key-pause screen=comparison-start" : "key-pause screen=comparison-over";
  if (s.shows("FINE DELLA LEZIONE")) return "key-pause screen=lesson-end";
  // A picture without text: the podium while the banners wave, or the lesson's cover.
  if (s.rows.empty()) return snapshot ? "podium place=" : "key-pause screen=lesson-cover";
  return "(a screen no rule knows)";
}

TEST(CaptionTranscript, EveryWaitOfTheGoldenGamesIsCaptionedForWhatItShows) {
  for (const char* name : {"win", "lose", "lesson"}) {
    SCOPED_TRACE(name);
    const std::vector<Screen> screens = read_case(morbi::test::golden_case_dir(name));
    ASSERT_GT(screens.size(), 50u);
    int test = 0;
    std::map<std::string, int> kinds_seen;
    for (const Screen& s : screens) {
      const std::string expected = expected_kind(s, test);
      EXPECT_EQ(s.kind.substr(0, expected.size()), expected) << "at " << s.name;
      ++kinds_seen[expected.substr(0, expected.find(' '))];
    }
    // The whole game went by: its questions, stakes and verdicts all came.
    EXPECT_GE(kinds_seen["question"], 10) << name;
    EXPECT_GE(kinds_seen["verdict"], 5) << name;
    EXPECT_GE(kinds_seen["stake"], 4) << name;
  }
}

}  // namespace
