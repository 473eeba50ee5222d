// The lab on the script host: the numbers its screens print are checked here against the
// lesson's matrix A (g = 9.8) worked out independently, and its keys go back one screen at a
// time as the captions say.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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
  std::string kind;               // the caption's kind: which screen waited
  std::vector<std::string> rows;  // rows[r] is row r
};

// Every wait of a lab session: the screen's rows and the caption's kind.
std::vector<Seen> lab_session(const std::string& keys, bool* left = nullptr) {
  test::Rig rig({.keys = keys, .ahead = ""});
  std::vector<Seen> seen;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    Seen s{rig.con.caption().kind, {""}};
    for (int r = 1; r <= 25; ++r) s.rows.push_back(rig.row(r));
    seen.push_back(s);
  };
  bool returned = false;
  try {
    run_observer_lab(rig.con);
    returned = true;
  } catch (const ScriptExhausted&) {}
  if (left) *left = returned;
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
  const auto seen = lab_session("1 <Enter> <Enter> -4.8,-4.9,-5,-5.1,-5.2,-5.3 <Enter> <Enter> 1 <Enter> 0 <Enter> f");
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
  const auto seen = lab_session("2 <Enter> <Enter> 5 <Enter> <Enter> 3 <Enter> 0 <Enter> f");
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
  EXPECT_NE(last_of(seen, "lab screen=comparison-over").rows[25].find("mai entro 1 pixel"), std::string::npos);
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
      {"<Esc>", {"outputs"}, true},
      {"1 <Enter> <Esc> <Esc>", {"outputs", "outputs", "observability", "outputs"}, true},
      {"1 <Enter> <Enter> <Esc> f", {"outputs", "outputs", "observability", "eigenvalues", "observability"}, true},
      {"1 <Enter> <Enter> 9 <Esc> <Esc> f",
       {"outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "eigenvalues", "observability"},
       true},
      {"1 <Enter> <Enter> 5 <Enter> <Esc> <Esc>",
       {"outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "eigenvalues", "observability"},
       false},
      {"1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> <Esc> <Esc> f",
       {"outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "start", "start", "noise",
        "start", "gains"},
       true},
      {"1 <Enter> <Enter> 5 <Enter> <Enter> 1 <Enter> 0 <Enter> r <Esc> <Esc> <Esc> f",
       {"outputs", "outputs", "observability", "eigenvalues", "eigenvalues", "gains", "start", "start", "noise",
        "noise", "comparison-over", "comparison-over", "noise", "start", "gains"},
       true},
      {"x <Backspace> 7 <Enter> F", {"outputs", "outputs", "outputs", "outputs", "observability"}, true},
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

// Every caption of the lab fits the caption bar in both languages and leaves no value unfilled.
TEST(LabCaptions, EveryScreenFitsTheBarInBothLanguages) {
  using cues::LabRefusal;
  using cues::LabScreen;
  for (int screen = 0; screen <= static_cast<int>(LabScreen::ComparisonOver); ++screen)
    for (int output = 0; output <= 9; ++output)
      for (int refusal = 0; refusal <= static_cast<int>(LabRefusal::TooFast); ++refusal)
        for (bool observable : {true, false}) {
          cues::LabCue cue;
          cue.screen = static_cast<LabScreen>(screen);
          cue.output = output;
          cue.rank = observable ? 6 : 4;
          if (!observable) cue.hidden = {{1, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
          else cue.det = "16 g^6 = 14173478.1";
          cue.digits = 12;
          cue.miss = observable ? "" : "0.13";
          cue.slowest = "-4.8";
          cue.within = observable ? "2.75" : "";
          cue.refusal = static_cast<LabRefusal>(refusal);
          cue.typed = "-1,-2,-3,-4,-5,-6,-7,-8,-9";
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
        }
}

}  // namespace
}  // namespace morbi
