// The lab on the script host: the numbers its screens print are checked here against the
// lesson's matrix A (g = 9.8) worked out independently, and its keys go back one screen at a
// time as the captions say.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "caption/keyed.h"
#include "caption/lab_cues.h"
#include "console/caption.h"
#include "lab/lab.h"
#include "tests/lab/error_polynomial.h"
#include "tests/support/rig.h"

namespace morbi {
namespace {

using test::Complex;
using test::Real;

struct Seen {
  std::string kind;                  // the caption's kind: which screen waited
  std::vector<std::string> rows;     // rows[r] is row r
  std::vector<std::string> english;  // the caption's English lines
};

// Every wait of a lab session: the screen's rows and the caption's kind; `after` sees the rig
// once the session is over, with the files it left in the rig's folder.
std::vector<Seen> lab_session(const std::string& keys, bool* left = nullptr,
                              const std::function<void(const test::Rig&)>& after = nullptr,
                              LabF f = LabF::AsksToLeave) {
  test::Rig rig({.keys = keys, .ahead = ""});
  std::vector<Seen> seen;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    Seen s{rig.con.caption().kind, {""}, rig.con.caption().english};
    for (int r = 1; r <= 25; ++r) s.rows.push_back(rig.row(r));
    seen.push_back(s);
  };
  bool returned = false;
  try {
    run_observer_lab(rig.con, f);
    returned = true;
  } catch (const ScriptExhausted&) {}
  if (left) *left = returned;
  if (after) after(rig);
  return seen;
}

// The wait that showed a screen whose caption kind starts so, the last of them.
const Seen& last_of(const std::vector<Seen>& seen, const std::string& kind) {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it)
    if (it->kind.rfind(kind, 0) == 0) return *it;
  static const Seen none;
  ADD_FAILURE() << "no screen " << kind;
  return none;
}

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

std::string after(const std::string& row, const std::string& mark) {
  const std::size_t at = row.find(mark);
  return at == std::string::npos ? "" : row.substr(at + mark.size());
}

std::vector<Complex> listed(const std::vector<std::string>& rows) {
  std::vector<Complex> out;
  std::string all;
  for (const std::string& r : rows) all += r;
  std::stringstream in(all);
  for (std::string item; std::getline(in, item, ',');) {
    std::stringstream words(item);
    std::string w;
    if (!(words >> w)) continue;
    const std::size_t sign = w.find_first_of("+-", 1);
    if (w.back() == 'i' && sign != std::string::npos)
      out.emplace_back(std::stold(w.substr(0, sign)), std::stold(w.substr(sign, w.size() - sign - 1)));
    else out.emplace_back(std::stold(w), 0);
  }
  return out;
}

TEST(LabScreens, TheCartsScreensPrintARankADeterminantAndGainsThatHold) {
  const auto seen =
      lab_session("<Enter> 1 <Enter> <Enter> -4.8,-4.9,-5,-5.1,-5.2,-5.3 <Enter> <Enter> 1 <Enter> 0 <Enter> f");
  const Seen& o = last_of(seen, "lab screen=observability");
  EXPECT_NE(o.rows[8].find("rango 6"), std::string::npos) << o.rows[8];
  // det O from the page's O (the lesson's page 5): 16 g^6 at g = 9.8.
  const std::string det = after(o.rows[10], "= 16 g^6 = ");
  ASSERT_FALSE(det.empty()) << o.rows[10];
  EXPECT_NEAR(std::stod(det), 16 * std::pow(9.8, 6), 0.06);

  const Seen& g = last_of(seen, "lab screen=gains");
  std::array<Real, 6> l{};
  for (int i = 0; i < 6; ++i) {
    const std::string text = after(g.rows[7 + i], "l" + std::to_string(i + 1) + " = ");
    ASSERT_FALSE(text.empty()) << g.rows[7 + i];
    l[i] = std::strtold(text.c_str(), nullptr);
  }
  const auto found = test::roots(test::error_polynomial({1, 0, 0, 0, 0, 0}, l));
  EXPECT_LE(test::worst_miss(found, {-4.8L, -4.9L, -5, -5.1L, -5.2L, -5.3L}), 0.01L);
  // The eigenvalues the screen says the printed gains give.
  const std::vector<Complex> shown = listed({g.rows[18], g.rows[19]});
  ASSERT_EQ(shown.size(), 6u) << g.rows[18] << g.rows[19];
  EXPECT_LE(test::worst_miss(found, shown), 0.002L);

  const Seen& over = last_of(seen, "lab screen=comparison-over");
  EXPECT_NE(over.rows[25].find("entro 1 pixel da"), std::string::npos) << over.rows[25];
}

TEST(LabScreens, AnAngleAloneSaysTheCartCannotBeTold) {
  const auto seen = lab_session("<Enter> 2 <Enter> <Enter> 5 <Enter> <Enter> 3 <Enter> 0 <Enter> f");
  const Seen& o = last_of(seen, "lab screen=observability output=2 rank=4");
  EXPECT_NE(o.rows[8].find("rango 4"), std::string::npos) << o.rows[8];
  EXPECT_EQ(trimmed(o.rows[15]), "  v = (1 0 0 0 0 0)");
  EXPECT_EQ(trimmed(o.rows[16]), " la posizione del carrello non si ricava");
  EXPECT_EQ(trimmed(o.rows[17]), "  v = (0 1 0 0 0 0)");
  EXPECT_EQ(trimmed(o.rows[18]), " la velocita' del carrello non si ricava");

  // Four eigenvalues placed; the cart's two stay at zero, as worked out here.
  const Seen& g = last_of(seen, "lab screen=gains");
  std::array<Real, 6> l{};
  for (int i = 0; i < 6; ++i) l[i] = std::strtold(after(g.rows[7 + i], " = ").c_str(), nullptr);
  const auto found = test::roots(test::error_polynomial({0, 0, 1, 0, 0, 0}, l));
  EXPECT_LE(test::worst_miss(found, {-5, -5.1L, -5.2L, -5.3L, 0, 0}), 0.01L);
  EXPECT_NE(last_of(seen, "lab screen=comparison-over").rows[25].find("mai entro 1 px a lungo"), std::string::npos);
}

// Esc goes back one screen, wipes a half-typed line first, and leaves from the menu; F leaves
// from a key screen; R shows the comparison again.
TEST(LabScreens, KeysGoBackOneScreenAtATime) {
  struct Case {
    const char* keys;
    std::vector<std::string> screens;  // the first word after "screen=" of each screen, in order
    bool leaves;
  };
  const Case cases[] = {
      {"<Enter> <Esc> <Enter>", {"welcome", "outputs", "leaving"}, true},
      {"f <Enter>", {"welcome", "leaving"}, true},
      {"<Enter> 1 <Enter> <Esc> <Esc> <Enter>",
       {"welcome", "outputs", "outputs", "observability", "outputs", "leaving"},
       true},
      {"<Enter> 1 <Enter> <Enter> <Esc> f <Enter>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "observability", "leaving"},
       true},
      // F asks first: Esc stays on the screen F was pressed on.
      {"<Enter> 1 <Enter> f <Esc> <Enter>",
       {"welcome", "outputs", "outputs", "observability", "leaving", "observability", "eigenvalues"},
       false},
      {"<Enter> 1 <Enter> <Enter> 9 <Esc> <Esc> f <Enter>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "eigenvalues", "observability",
        "leaving"},
       true},
      {"<Enter> 1 <Enter> <Enter> 5 <Enter> <Esc> <Esc>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "eigenvalues",
        "observability"},
       false},
      {"<Enter> 1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> <Esc> <Esc> f <Enter>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "start", "start",
        "noise", "start", "gains", "leaving"},
       true},
      {"<Enter> 1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 0 <Enter> r <Esc> <Esc> <Esc> f <Enter>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "start", "start",
        "noise", "noise", "comparison-over", "comparison-over", "noise", "start", "gains", "leaving"},
       true},
      {"<Enter> x <Backspace> 7 <Enter> F <Enter>",
       {"welcome", "outputs", "outputs", "outputs", "outputs", "observability", "leaving"},
       true},
      // An error that grows is warned of first; Esc there goes back to the eigenvalues.
      {"<Enter> 1 <Enter> <Enter> 0,0,0,0,0,0 <Enter> <Esc> <Esc>",
       {"welcome", "outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "eigenvalues", "eigenvalues",
        "eigenvalues", "eigenvalues", "eigenvalues", "eigenvalues", "eigenvalues", "eigenvalues", "eigenvalues",
        "eigenvalues", "growing", "eigenvalues", "observability"},
       false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    bool left = false;
    const auto seen = lab_session(k.keys, &left);
    std::vector<std::string> screens;
    for (const Seen& s : seen) {
      const std::string name = after(s.kind, "screen=");
      screens.push_back(name.substr(0, name.find(' ')));
    }
    EXPECT_EQ(screens, k.screens);
    EXPECT_EQ(left, k.leaves);
  }
}

// Each menu's entry reaches the caption as itself: its digit in the kind, its name in the words.
TEST(LabCaptions, EachChoiceIsCaptionedAsTheEntryTyped) {
  struct Case {
    const char* keys;
    const char* measuring;  // the observability caption's line 2 begins so
    const char* run;        // the last frame's kind holds this
  };
  const Case cases[] = {
      {"1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 0 <Enter> f",
       "Measuring the cart's position:", "output=1 rank=6 start=1 noise=0"},
      {"5 <Enter> <Enter> 5 <Enter> <Enter> 2 <Enter> 2 <Enter> f",
       "Measuring rod 1's angular velocity:", "output=5 rank=4 start=2 noise=2"},
      {"7 <Enter> <Enter> 5 <Enter> <Enter> 3 <Enter> 1 <Enter> f",
       "Measuring the two angles added:", " start=3 noise=1"},
      {"9 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 1 <Enter> f", "Measuring S1's horizontal velocity:", "output=9 "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys);
    const auto seen = lab_session(std::string("<Enter> ") + k.keys);
    const Seen& o = last_of(seen, "lab screen=observability");
    ASSERT_GE(o.english.size(), 2u);
    EXPECT_EQ(o.english[1].rfind(k.measuring, 0), 0u) << o.english[1];
    const Seen& over = last_of(seen, "lab screen=comparison-over");
    EXPECT_NE(over.kind.find(k.run), std::string::npos) << over.kind;
  }
}

// A refused line is named on the caption's last line, in the student's own characters.
TEST(LabCaptions, ARefusedLineIsNamedWithWhatWasTyped) {
  const auto seen = lab_session("<Enter> x <Enter> 1 <Enter> <Enter> -1,-2 <Enter> -1,-2,-3,-4,-5,-0.001 <Enter> f");
  // Each refusal's caption stays up while the next line is typed: one entry per refusal.
  std::vector<std::string> refused;
  for (const Seen& s : seen)
    if (s.kind.ends_with(" refused")) {
      const std::string said = s.kind.substr(0, s.kind.find(' ', 11)) + ": " + s.english.back();
      if (refused.empty() || refused.back() != said) refused.push_back(said);
    }
  EXPECT_EQ(refused, (std::vector<std::string>{
                         "lab screen=outputs: 'x' is not one of the choices.",
                         "lab screen=eigenvalues: Six eigenvalues are needed; 2 were read.",
                         "lab screen=eigenvalues: -0.001: too slow to show; a real part at least 0.01 in size.",
                     }));
}

// Every caption of the lab fits the caption bar in both languages and leaves no value unfilled;
// a screen that names a choice not yet made is refused, never captioned with a made-up one.
TEST(LabCaptions, EveryScreenFitsTheBarInBothLanguages) {
  using cues::LabScreen;
  const cues::LabMeasured observable{.output = cues::LabOutput::S1Position,
                                     .rank = 6,
                                     .hidden = {},
                                     .det = "16 g^6 = 14173478.1",
                                     .noise_small = "0.1°/s",
                                     .noise_large = "1°/s"};
  const cues::LabMeasured hidden{.output = cues::LabOutput::Rod2AngularVelocity,
                                 .rank = 4,
                                 .hidden = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}},
                                 .det = "",
                                 .noise_small = "1 mm",
                                 .noise_large = "1 cm"};
  const cues::LabMeasured combination{.output = cues::LabOutput::AnglesAdded,
                                      .rank = 5,
                                      .hidden = {{0, 0, 0, -10, 0, 3}},
                                      .det = "",
                                      .noise_small = "0.1°",
                                      .noise_large = "1°"};
  std::vector<std::optional<cues::LabRefused>> refusals{std::nullopt};
  for (int why = 0; why < static_cast<int>(cues::LabRefusal::Count); ++why)
    refusals.push_back(
        cues::LabRefused{.why = static_cast<cues::LabRefusal>(why), .typed = "-1,-2,-3,-4,-5,-6,-7,-8,-9"});
  const bool needs_output[] = {false, false, true, false, true, false, true, true, true, true, false};
  const bool needs_run[] = {false, false, false, false, false, false, false, true, true, false, false};
  static_assert(std::size(needs_output) == cues::kCount<LabScreen>);

  for (int screen = 0; screen < static_cast<int>(LabScreen::Count); ++screen)
    for (const auto& measured : {std::optional<cues::LabMeasured>{}, std::optional{observable}, std::optional{hidden},
                                 std::optional{combination}})
      for (const auto& run : {std::optional<cues::LabRun>{},
                              std::optional{cues::LabRun{.start = cues::LabStart::FromZero,
                              .noise = cues::LabNoise::Large,
                              .within = "2.75",
                              .model = cues::LabModel::Linear,
                              .off = "",
                              .growth = "",
                              .saved = "laboratorio-99.csv",
                              .unsaved = false}},
                              std::optional{cues::LabRun{.start = cues::LabStart::WiderSwing,
                              .noise = cues::LabNoise::Small,
                              .within = "",
                              .model = cues::LabModel::Game,
                              .off = "12.5",
                              .growth = "",
                              .saved = "",
                              .unsaved = true}},
                              std::optional{cues::LabRun{.start = cues::LabStart::Lesson,
                              .noise = cues::LabNoise::None,
                              .within = "",
                              .model = cues::LabModel::Linear,
                              .off = "",
                              .growth = "2.4e5",
                              .saved = "",
                              .unsaved = false}},
                              std::optional{cues::LabRun{.start = cues::LabStart::WiderSwing,
                              .noise = cues::LabNoise::Large,
                              .within = "",
                              .model = cues::LabModel::Nonlinear,
                              .off = "112.5",
                              .growth = "",
                              .saved = "laboratorio-98.csv",
                              .unsaved = false,
                              .downloaded = true}}})
        for (const auto& refused : refusals)
          for (const bool f_to_menu : {false, true}) {
            const cues::LabCue cue{
                .screen = static_cast<LabScreen>(screen),
                .measured = measured,
                .gains = {.digits = 12, .miss = measured && measured->rank < 6 ? "0.13" : "", .slowest = "-4.8"},
                .run = run,
                .refused = refused,
                .f_to_menu = f_to_menu};
            if ((needs_output[screen] && !measured) || (needs_run[screen] && !run)) {
              EXPECT_THROW(cues::lab_caption(cue), std::logic_error) << screen;
              continue;
            }
            const Caption c = cues::lab_caption(cue);
            SCOPED_TRACE(c.kind);
            for (const auto* lines : {&c.italian, &c.english}) {
              ASSERT_GE(lines->size(), 1u);
              ASSERT_LE(lines->size(), static_cast<std::size_t>(kCaptionLines));
              for (const std::string& line : *lines) {
                std::size_t columns = 0;
                for (unsigned char ch : line) columns += (ch & 0xC0) != 0x80;
                EXPECT_LE(columns, static_cast<std::size_t>(kCaptionColumns)) << line;
                EXPECT_EQ(line.find('{'), std::string::npos) << line;
              }
            }
            EXPECT_EQ(c.italian.size(), c.english.size());
            // Where F goes back to the menu, no line offers it to leave but the question to leave.
            if (f_to_menu && screen != static_cast<int>(LabScreen::Leaving)) {
              for (const std::string& line : c.english) EXPECT_EQ(line.find("F: leave"), std::string::npos) << line;
            }
          }
}

// F on each kind of screen: asked about before leaving, or (the page's way) back to the menu of
// outputs, whose caption offers no F to leave; Esc on that menu still asks, and Enter leaves.
TEST(LabLeaving, FAsksOrGoesBackToTheMenu) {
  const char* const sessions[] = {
      "f",                                                                  // the first screen
      "<Enter> 1 <Enter> f",                                                // observability
      "<Enter> 1 <Enter> <Enter> 5 <Enter> f",                              // gains
      "<Enter> 1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 0 <Enter> f",  // comparison over
      "<Enter> 1 <Enter> <Enter> 0.5,-3,-4,-5,-6,-7 <Enter> f",             // the warning
  };
  for (const char* keys : sessions) {
    SCOPED_TRACE(keys);
    // Each wait is seen as its key comes, and the last one too, where the keys ran out.
    const auto asked = lab_session(std::string(keys) + " <Esc>");
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[asked.size() - 2].kind, "lab screen=leaving");
    // Esc: back where F was typed (from the warning, to the eigenvalues it warns of).
    if (asked[asked.size() - 3].kind.rfind("lab screen=growing", 0) != 0) {
      EXPECT_EQ(asked.back().kind, asked[asked.size() - 3].kind);
    }

    bool left = false;
    const auto menu = lab_session(std::string(keys) + " <Esc> <Enter>", &left, nullptr, LabF::BackToMenu);
    ASSERT_GE(menu.size(), 3u);
    const Seen& after_f = menu[menu.size() - 2];
    EXPECT_EQ(after_f.kind, "lab screen=outputs");
    EXPECT_NE(after_f.rows[3].find("Che cosa si misura?"), std::string::npos) << after_f.rows[3];
    // No screen up to the menu offers F to leave; the one F was typed on offers the menu.
    for (std::size_t i = 0; i + 1 < menu.size(); ++i)
      for (const std::string& line : menu[i].english) EXPECT_EQ(line.find("F: leave"), std::string::npos) << line;
    EXPECT_NE(menu[menu.size() - 3].english[0].find("F: menu"), std::string::npos) << menu[menu.size() - 3].english[0];
    EXPECT_EQ(menu.back().kind, "lab screen=leaving");
    EXPECT_TRUE(left);
  }
}

// E after a comparison writes the run as CSV in the player's folder, under a new name each time;
// read back, its frames give the time within a pixel the screen printed, worked out here from
// the drawn points (pivot and spheres, 48 pixels a metre, rods of 50) with no code of the lab.
TEST(LabExport, TheSavedRunReadsBackAsTheScreenShowedIt) {
  std::map<std::string, std::string> files;
  const auto seen =
      lab_session("<Enter> 1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 0 <Enter> e E f <Enter>", nullptr,
                  [&](const test::Rig& rig) {
                    for (const char* name : {"laboratorio-1.csv", "laboratorio-2.csv", "laboratorio-3.csv"}) {
                      std::ifstream in(rig.dir() / name);
                      if (in) files[name] = std::string(std::istreambuf_iterator<char>(in), {});
                    }
                  });
  const Seen& over = last_of(seen, "lab screen=comparison-over");
  EXPECT_NE(over.kind.find("saved=laboratorio-2.csv"), std::string::npos) << over.kind;
  EXPECT_NE(over.rows[24].find("E: laboratorio-2.csv"), std::string::npos) << over.rows[24];
  const std::string within = after(over.rows[25], "entro 1 pixel da ");
  ASSERT_FALSE(within.empty()) << over.rows[25];

  // Two exports, two files; no third.
  ASSERT_EQ(files.size(), 2u);
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    std::istringstream in(text);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "t,x1,x2,x3,x4,x5,x6,x1_hat,x2_hat,x3_hat,x4_hat,x5_hat,x6_hat,y,noise");
    std::vector<std::array<double, 15>> rows;
    for (std::string line; std::getline(in, line);) {
      std::stringstream cells(line);
      std::array<double, 15> row{};
      for (double& v : row) {
        std::string cell;
        std::getline(cells, cell, ',');
        v = std::stod(cell);
      }
      rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 161u);
    EXPECT_EQ(rows.back()[0], 8.0);
    // The lesson's start: the estimator from both rods at -0.785 rad, the cart's output is x1.
    EXPECT_EQ(rows.front()[9], -0.785);
    for (const auto& row : rows) EXPECT_EQ(row[13], row[1]) << row[0];  // no noise: y = x1
    const auto points = [](const std::array<double, 15>& row, int at) {
      const double pivot = row[at] * 48;
      const double s1x = pivot + 50 * std::sin(row[at + 2]), s1y = 50 * std::cos(row[at + 2]);
      return std::array<double, 6>{
          pivot, 0, s1x, s1y, s1x + 50 * std::sin(row[at + 4]), s1y + 50 * std::cos(row[at + 4])};
    };
    std::size_t first = rows.size();
    for (std::size_t n = rows.size(); n-- > 0;) {
      const auto p = points(rows[n], 1), q = points(rows[n], 7);
      double most = 0;
      for (int k = 0; k < 6; k += 2) most = std::max(most, std::hypot(p[k] - q[k], p[k + 1] - q[k + 1]));
      if (most >= 1) break;
      first = n;
    }
    ASSERT_LT(first, rows.size());
    EXPECT_NEAR(rows[first][0], std::stod(within), 1e-9) << "the screen said " << within;
  }
}

}  // namespace
}  // namespace morbi
