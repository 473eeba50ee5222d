// Every kind of cue, with the most extreme values the game can give it, has a caption in both
// languages that the bar can show: at most 3 lines of at most 80 characters, each character one
// code page 437 has, every value filled in, and nothing cut short.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "caption/cue_kind.h"
#include "caption/keyed.h"
#include "console/caption.h"
#include "console/cp437.h"
#include "lesson/lesson.h"
#include "tests/caption/caption_test_util.h"

namespace morbi::cues {
namespace {

// A refused reply or stake of 255 bytes with every kind of byte in it: the block, the bytes above
// 127, line ends, the empty cell and quotes.
std::string long_typed() {
  std::string s;
  for (int i = 0; s.size() < 255; ++i) s += static_cast<char>(i % 256 == 0 ? 1 : (i * 37) % 256);
  return s;
}

std::vector<Cue> extreme_cues() {
  std::vector<Cue> cues;
  for (int s = 0; s < static_cast<int>(kCount<PauseScreen>); ++s)
    cues.push_back(KeyPause{static_cast<PauseScreen>(s), ""});
  cues.push_back(KeyPause{PauseScreen::ResetFailed, "(copia di riserva non riuscita)"});
  cues.push_back(KeyPause{PauseScreen::ResetFailed, long_typed()});
  for (int m = 0; m < static_cast<int>(kCount<Moment>); ++m)
    for (bool lesson_next : {false, true}) cues.push_back(Passing{static_cast<Moment>(m), lesson_next});
  for (int t = 0; t <= 4; ++t) {
    cues.push_back(HiddenRun{t});
    cues.push_back(Replay{t, 0, ""});
    for (const char* typed : {"1.000", "+999.999", "1"}) cues.push_back(Replay{t, std::stof(typed), typed});
  }
  for (const char* key : {"", "7", "-", " ", "\"", "\xDB"}) {
    cues.push_back(NameEntry{true, key});
    cues.push_back(NameEntry{false, key});
  }
  for (int t = 1; t <= 4; ++t) cues.push_back(TestListing{t, {kS1Position, kS2Position}});
  cues.push_back(TestListing{3, {kS1Position, kS1Velocity}});
  cues.push_back(TestListing{4, {kS2Position, kS2Velocity}});
  for (const QuestionKind& a : {kS1Position, kS2Position, kS1Velocity, kS2Velocity}) {
    for (int t = 0; t <= 4; ++t) cues.push_back(QuestionAsked{t, 1, a, std::nullopt});
    cues.push_back(QuestionAsked{4, 2, a, std::nullopt});
    for (const std::string& reply :
         {std::string(), std::string("x"), std::string("\x82\x94\xE1\xFE"), std::string("S\0D", 3), long_typed(),
          std::string(255, '\xDB'), std::string(255, '\n')})
      for (int slot = 1; slot <= 2; ++slot) cues.push_back(QuestionAsked{4, 1, a, RefusedReply{slot, a, reply}});
  }
  for (float w : {-40000.0f, 40000.0f, 0.0f, -39990.5f, 0.5f, -39999.99f, -6.1e-06f, 6.1e-06f}) {
    cues.push_back(Stake{4, w, 10000, std::nullopt});
    for (int f = 0; f < static_cast<int>(kCount<NumberRefusal>); ++f)
      for (const std::string& typed : {std::string(), std::string("1,000.5"), long_typed(), std::string(255, '9')})
        cues.push_back(Stake{4, w, 10000, RefusedStake{static_cast<NumberRefusal>(f), typed}});
  }
  // The stake as typed: a point before three digits ("999.999") is said plainly.
  const std::pair<float, const char*> stakes[] = {{0.5f, "0.5"},     {10000.0f, "10000"},   {9990.25f, "9990.25"},
                                                  {1e-45f, "1e-45"}, {9999.99f, "9999.99"}, {999.999f, "999.999"},
                                                  {1.0f, "1.000"},   {0.1f, "0.1"},         {0.001f, "0.001"}};
  for (const auto& [stake, typed] : stakes)
    for (bool betting : {false, true}) {
      cues.push_back(ReplayAhead{3, {kS1Position, kS1Velocity}, {0, 0}, betting, stake, typed});
      cues.push_back(ReplayAhead{1, {kS1Position, kS2Position}, {1, 1}, betting, stake, typed});
      cues.push_back(ReplayAhead{4, {kS2Position, kS2Velocity}, {0, 1}, betting, stake, typed});
      cues.push_back(ReplayAhead{2, {kS1Velocity, kS2Velocity}, {1, 0}, betting, stake, typed});
      for (float w :
           {-40000.0f, 40000.0f, -39990.5f, 0.0f, -30000.0f, -6.1e-06f, -39999.99f, -28999.99f, 39999.99f, 0.004f})
        for (int answers = 0; answers < 4; ++answers) {
          const std::array<int, 2> given{answers & 1, answers >> 1};
          // Positions decided by less than a pixel: none, either, or both (test 1 asks two).
          for (int close = 0; close < 4; ++close) {
            const std::array<bool, 2> within{(close & 1) != 0, (close & 2) != 0};
            cues.push_back(
                Verdict{3, answers == 0, {kS1Position, kS1Velocity}, given, {0, 0}, betting, stake, w, within});
            cues.push_back(
                Verdict{4, answers == 3, {kS2Position, kS2Velocity}, given, {1, 1}, betting, stake, w, within});
            cues.push_back(
                Verdict{1, answers == 0, {kS1Position, kS2Position}, given, {0, 0}, betting, stake, w, within});
            cues.push_back(
                Verdict{1, answers == 3, {kS1Position, kS2Position}, given, {1, 1}, betting, stake, w, within});
          }
        }
    }
  for (float amount : {0.0f, 40000.0f, 39990.5f, 0.5f, 39999.99f, 6.1e-06f, 19501.5f}) {
    cues.push_back(Winnings{amount});
    cues.push_back(Loss{amount});
  }
  for (int place = 1; place <= 3; ++place) cues.push_back(Podium{place});
  for (int place : {0, 1, 20})
    for (const std::string& fault :
         {std::string(), std::string("disco pieno"), std::string("non e' un file"),
          std::string("copia di riserva non riuscita"), std::string("collegamento non sicuro"),
          std::string("classifica occupata"), long_typed()})
      cues.push_back(LeaderboardShown{place, fault});
  for (int m = 0; m < static_cast<int>(kCount<MenuAsk>); ++m)
    for (const std::string& answer : {std::string(), std::string("y"), std::string("si"), long_typed()})
      cues.push_back(MenuQuestion{static_cast<MenuAsk>(m), answer});
  for (int page = 0; page <= 8; ++page) cues.push_back(LessonPageShown{page, lesson_page_figures(page)});
  return cues;
}

void expect_showable(const std::string& kind, const char* language, const std::vector<std::string>& lines) {
  SCOPED_TRACE(std::string(language) + " caption of " + kind);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), static_cast<std::size_t>(kCaptionLines));
  EXPECT_FALSE(lines[0].empty()) << "line 1 is the instruction";
  for (const std::string& l : lines) {
    SCOPED_TRACE(l);
    EXPECT_LE(cells(l), static_cast<std::size_t>(kCaptionColumns));
    // A line of the full width ending in "..." was cut by the composition: a sentence was lost.
    if (cells(l) == static_cast<std::size_t>(kCaptionColumns)) {
      EXPECT_FALSE(l.ends_with("..."));
    }
    ASSERT_TRUE(fits_cp437(l));
    // Back from the bar's bytes to the same text: no line end, no character the bar draws otherwise.
    EXPECT_EQ(cp437_to_utf8(to_cp437(l)), l);
    EXPECT_EQ(l.find('\0'), std::string::npos);
    EXPECT_EQ(l.find_first_of("{}"), std::string::npos) << "a value left unfilled";
    EXPECT_NE(l.back(), ' ');
    // No amount in exponent form ("6.1e-06"): a digit, an e, then a sign or a digit.
    for (std::size_t i = 1; i + 1 < l.size(); ++i) {
      const bool exponent = l[i] == 'e' && std::isdigit(static_cast<unsigned char>(l[i - 1])) &&
                            (l[i + 1] == '-' || l[i + 1] == '+' || std::isdigit(static_cast<unsigned char>(l[i + 1])));
      EXPECT_FALSE(exponent) << "a number in exponent form";
    }
  }
}

TEST(CaptionFit, EveryCueWithExtremeValuesFitsTheBarInBothLanguages) {
  const std::vector<Cue> cues = extreme_cues();
  for (const Cue& cue : cues) {
    const Caption caption = caption_of(cue);
    EXPECT_EQ(caption.kind, kind_of(cue));
    // The kind is one line of UTF-8 whatever bytes were typed: tools read it beside each screen.
    EXPECT_TRUE(fits_cp437(caption.kind)) << caption.kind;
    EXPECT_EQ(caption.kind.find_first_of(std::string("\n\r\0", 3)), std::string::npos) << caption.kind;
    expect_showable(caption.kind, "Italian", caption.italian);
    expect_showable(caption.kind, "English", caption.english);
    EXPECT_NE(caption.italian, caption.english) << caption.kind;
  }
}

// Each screen, moment, menu question and lesson page has words of its own: a table row copied
// onto the next one by mistake would show one screen's caption on another.
TEST(CaptionFit, EachScreenMomentQuestionAndPageHasItsOwnWords) {
  std::vector<Cue> cues;
  for (int s = 0; s < static_cast<int>(kCount<PauseScreen>); ++s)
    cues.push_back(KeyPause{static_cast<PauseScreen>(s), ""});
  for (int m = 0; m < static_cast<int>(kCount<Moment>); ++m) cues.push_back(Passing{static_cast<Moment>(m)});
  for (int m = 0; m < static_cast<int>(kCount<MenuAsk>); ++m) cues.push_back(MenuQuestion{static_cast<MenuAsk>(m)});
  for (int page = 1; page <= 7; ++page) cues.push_back(LessonPageShown{page, lesson_page_figures(page)});
  for (std::size_t i = 0; i < cues.size(); ++i)
    for (std::size_t j = i + 1; j < cues.size(); ++j) {
      const Caption a = caption_of(cues[i]);
      const Caption b = caption_of(cues[j]);
      EXPECT_NE(a.italian, b.italian) << a.kind << " / " << b.kind;
      EXPECT_NE(a.english, b.english) << a.kind << " / " << b.kind;
    }
}

// The longest amounts the game can reach, in the verdict's line that says the stake and the
// winnings: the line is shortened in its words, and each amount stands whole with its unit, as
// the language writes it.
TEST(CaptionFit, TheLongestAmountsStandWholeWithTheirUnitWhenALineIsShortened) {
  struct Case {
    float stake, winnings;
    int answers;                                // both right 0, first wrong 1, second wrong 2, both wrong 3
    std::vector<std::string> italian, english;  // in line 2, in this order
  };
  const Case cases[] = {
      {9999.99f, -28999.99f, 1, {"9999.99 lire", "-28999.99 lire."}, {"9999.99 lire", "-28999.99 lire."}},
      {9999.99f, -39999.99f, 3, {"9999.99 lire", "-39999.99 lire."}, {"9999.99 lire", "-39999.99 lire."}},
      {0.001f, -39999.99f, 2, {"meno di un centesimo", "-39999.99 lire."}, {"under a cent", "-39999.99 lire."}},
      {0.001f, 0.004f, 0, {"meno di un centesimo", "meno di un centesimo."}, {"under a cent", "under a cent."}},
      {1e-45f, -0.004f, 1, {"meno di un centesimo", "appena sotto lo 0."}, {"under a cent", "just below 0."}},
      {9999.99f, 39999.99f, 0, {"9999.99 lire", "39999.99 lire."}, {"9999.99 lire", "39999.99 lire."}},
  };
  for (const Case& c : cases) {
    const std::array<int, 2> truths{0, 0};
    const std::array<int, 2> given{(c.answers & 1) != 0 ? 1 : 0, (c.answers & 2) != 0 ? 1 : 0};
    const Caption caption = caption_of(Verdict{
        1, c.answers == 0, {kS1Position, kS2Position}, given, truths, true, c.stake, c.winnings, {false, false}});
    for (const auto& [lines, said] :
         {std::pair{&caption.italian, &c.italian}, std::pair{&caption.english, &c.english}}) {
      ASSERT_GE(lines->size(), 2u);
      const std::string& line = (*lines)[1];
      SCOPED_TRACE(line);
      EXPECT_LE(cells(line), static_cast<std::size_t>(kCaptionColumns));
      EXPECT_EQ(line.find("..."), std::string::npos) << "cut instead of shortened";
      std::size_t from = 0;
      for (const std::string& amount : *said) {
        const std::size_t at = line.find(amount, from);
        EXPECT_NE(at, std::string::npos) << "\"" << amount << "\" is not whole in its place";
        if (at != std::string::npos) from = at + amount.size();
      }
      EXPECT_TRUE(line.ends_with(said->back())) << "the line does not end with the winnings";
    }
  }
}

}  // namespace
}  // namespace morbi::cues
