// What the captions say during a test: which replies are taken and why one was refused, why a
// stake was refused, and the verdict's answers and truths against the replay's final state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "caption/cue_kind.h"
#include "caption/cues.h"
#include "console/caption.h"
#include "game/quiz.h"
#include "scene/scene.h"
#include "tests/game/game_script.h"

namespace morbi::test {
namespace {

// What the player saw at one wait for input.
struct Seen {
  std::string kind;
  std::string row12;
  std::string row13;
  std::string row16;
};

// Records the caption and the question rows at every wait.
std::vector<Seen>& record_waits(Rig& rig, std::vector<Seen>& seen) {
  rig.host.on_input_wait = [&rig, &seen](const Adapter& screen, int) {
    seen.push_back({rig.host.caption().kind, row_of(screen, 12), row_of(screen, 13), row_of(screen, 16)});
  };
  return seen;
}

const InitialConditions kDrawn{0, 17, -24, 0.31f, -0.42f, 0.27f};
constexpr QuestionKind kS1Position = QuestionKind::Sphere1Position;
constexpr QuestionKind kS2Position = QuestionKind::Sphere2Position;
constexpr QuestionKind kS1Velocity = QuestionKind::Sphere1Velocity;
constexpr QuestionKind kS2Velocity = QuestionKind::Sphere2Velocity;

struct ReplyCase {
  int test_number;  // 1: positions (the example, no stake), 2: velocities
  std::string reply;
  bool taken;
  int code;  // the answer it counts as, when taken
};

// The line input returns a reply without the blanks around it: the quiz judges and names that.
std::string without_blanks_around(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(QuizCaptions, BlanksAroundAReplyAreIgnoredAndARefusedOneIsNamed) {
  const ReplyCase cases[] = {
      {1, " S", true, 0}, {1, "S ", true, 0},   {1, " s ", true, 0},  {1, "SS", false, 0}, {1, "x", false, 0},
      {1, "", false, 0},  {1, "S S", false, 0}, {1, "+ ", false, 0},  {2, " S", false, 0}, {2, "+ ", true, 1},
      {2, " -", true, 0}, {2, "--", false, 0},  {2, "+ +", false, 0}, {2, "", false, 0},   {2, "x", false, 0},
  };
  const std::string prompt1[] = {"per il carrello ? (S o D) ", "verso sinistra (-) ? "};
  const std::string prompt2[] = {"per la sfera 1 ? (S o D) ", "verso sinistra (-) ? "};
  const std::array<QuestionKind, 2> asked[] = {{kS1Position, kS2Position}, {kS1Velocity, kS2Velocity}};
  for (const auto& c : cases) {
    for (int slot = 1; slot <= 2; ++slot) {
      SCOPED_TRACE("test " + std::to_string(c.test_number) + ", question " + std::to_string(slot) + " answered \"" +
                   c.reply + "\"");
      const std::size_t v = static_cast<std::size_t>(c.test_number - 1);
      const int cue_test = c.test_number == 1 ? kExampleTest : c.test_number;  // test 1 without stakes is the example
      // The first question answered with an accepted reply when the case is about the second.
      const std::string first = c.test_number == 1 ? "D" : "+";
      std::vector<std::string> keys;
      if (slot == 2) append(keys, line_keys(first));
      append(keys, line_keys(c.reply));
      const std::size_t after_reply = keys.size();  // the wait after the reply's Enter
      if (!c.taken) {
        // Both questions again.
        append(keys, line_keys(first));
        append(keys, line_keys(first));
      } else if (slot == 1) {
        append(keys, line_keys(first));
      }
      if (c.test_number != 1) append(keys, line_keys("100"));
      keys.insert(keys.end(), {" ", " "});

      Rig rig({.typed = keys});
      show_hidden_run(rig.p, kDrawn, Stakes::None);
      std::vector<Seen> seen;
      record_waits(rig, seen);
      run_test(rig.p.con, rig.p.sim, rig.p.game, c.test_number);
      ASSERT_GT(seen.size(), after_reply);
      const Seen& next = seen[after_reply];
      if (c.taken && slot == 1) {
        EXPECT_EQ(next.kind, cues::kind_of(cues::QuestionAsked{cue_test, 2, asked[v][1], std::nullopt}));
        EXPECT_EQ(next.row16, full_row(prompt2[v]));
      } else if (!c.taken) {
        EXPECT_EQ(next.kind, cues::kind_of(cues::QuestionAsked{
                                 cue_test, 1, asked[v][0],
                                 cues::RefusedReply{slot, asked[v][static_cast<std::size_t>(slot - 1)],
                                                    without_blanks_around(c.reply)}}));
        EXPECT_EQ(next.row12, full_row(prompt1[v])) << "the first question is not asked again on a clean row";
        EXPECT_EQ(next.row16, full_row("")) << "the second question's row is not blank again";
      }
      // The announcement of the replay carries the answers as coded: a taken reply counts as
      // its letter without the blanks.
      const Seen& ahead = seen[seen.size() - 2];
      const int code1 = slot == 1 && c.taken ? c.code : 1;
      const int code2 = slot == 2 && c.taken ? c.code : 1;
      EXPECT_EQ(ahead.kind,
                cues::kind_of(cues::ReplayAhead{
                    cue_test, asked[v], {code1, code2}, c.test_number != 1, c.test_number != 1 ? 100.0f : 0.0f}));
    }
  }
}

struct StakeCase {
  std::string typed;
  bool taken;
  NumberRefusal fault;  // when refused
  float stake;          // when taken
};

TEST(QuizCaptions, ARefusedStakeIsNamedWithItsFaultAndAskedAgain) {
  using F = NumberRefusal;
  const StakeCase cases[] = {
      {"0,5", true, F::OutOfRange, 0.5f},
      {" 0,5 ", true, F::OutOfRange, 0.5f},
      {"12,25", true, F::OutOfRange, 12.25f},
      {"10000", true, F::OutOfRange, 10000},
      {"-0,5", false, F::OutOfRange, 0},
      {"20000", false, F::OutOfRange, 0},
      {"0", false, F::OutOfRange, 0},
      {"-5", false, F::OutOfRange, 0},
      {"10000,5", false, F::OutOfRange, 0},
      {"abc", false, F::NotANumber, 0},
      {"", false, F::NotANumber, 0},
      {"1,000.5", false, F::DecimalMark, 0},
      {"0,5,3", false, F::DecimalMark, 0},
      // More than one decimal mark, commas or points alike.
      {"1,5,3", false, F::DecimalMark, 0},
      {"0.5.3", false, F::DecimalMark, 0},
      {"1.000,5", false, F::DecimalMark, 0},
      {",", false, F::NotANumber, 0},
      // A comma before three digits may group thousands ("1,000" is a thousand to some, one to
      // others): it is refused rather than guessed, and named a thousands mark.
      {"1,000", false, F::ThousandsMark, 0},
      {"-2,500", false, F::ThousandsMark, 0},
      {"1,000,000", false, F::ThousandsMark, 0},
      {"1.000.000", false, F::ThousandsMark, 0},
      {"0,500", true, F::OutOfRange, 0.5f},
      // One point before three digits is a decimal point: one lira, said so before the replay.
      {"1.000", true, F::OutOfRange, 1},
      // Digits too many for any real are a number far above the limit, not "no number".
      {"1e999", false, F::OutOfRange, 0},
      {"12345678901234567890123456789012345678901234567890", false, F::OutOfRange, 0},
      {"-1e999", false, F::OutOfRange, 0},
      {"1e", false, F::NotANumber, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stake typed \"" + c.typed + "\"");
    std::vector<std::string> keys = line_keys(c.typed);
    const std::size_t after = keys.size();
    if (!c.taken) append(keys, line_keys("7"));
    Rig rig({.typed = keys});
    rig.con.screen_mode(ScreenMode::Graphics);
    rig.p.game.test_number = 3;
    rig.p.game.winnings = -250.5f;
    std::vector<Seen> seen;
    record_waits(rig, seen);
    enter_bet(rig.p.con, rig.p.game);

    const cues::Stake asked{3, -250.5f, 10000, std::nullopt};
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().kind, cues::kind_of(asked));
    EXPECT_EQ(rig.p.game.stake, c.taken ? c.stake : 7.0f);
    if (!c.taken) {
      ASSERT_GT(seen.size(), after);
      cues::Stake refused = asked;
      refused.refused = cues::RefusedStake{c.fault, without_blanks_around(c.typed)};
      EXPECT_EQ(seen[after].kind, cues::kind_of(refused));
      EXPECT_EQ(seen[after].row13, full_row("Quanto scommetti ? ")) << "the stake is not asked again on a clean row";
    }
    for (int row = 10; row <= 21; ++row) EXPECT_EQ(rig.row(row), full_row("")) << "row " << row;
  }
}

// The truth codes of the four questions, written from the final state as the game defines
// them: 1 (right or plus) when the value is 0 or more.
std::array<int, 2> truths_of(int test_number, const PendulumState& s) {
  const auto& x = s.x;
  const int s1_position = x[2] >= 0 ? 1 : 0;                  // x3
  const int s2_position = x[4] >= 0 ? 1 : 0;                  // x5
  const int s1_velocity = x[1] + x[3] >= 0 ? 1 : 0;           // x2 + x4
  const int s2_velocity = (x[1] + x[5]) + x[3] >= 0 ? 1 : 0;  // (x2 + x6) + x4
  switch (test_number) {
    case 1: return {s1_position, s2_position};
    case 2: return {s1_velocity, s2_velocity};
    case 3: return {s1_position, s1_velocity};
    default: return {s2_position, s2_velocity};
  }
}

TEST(QuizCaptions, TheVerdictTellsTheTruthOfTheReplaysFinalState) {
  const std::array<QuestionKind, 2> asked[] = {
      {kS1Position, kS2Position}, {kS1Velocity, kS2Velocity}, {kS1Position, kS1Velocity}, {kS2Position, kS2Velocity}};
  int rights = 0;
  int wrongs = 0;
  for (int seed = 1; seed <= 6; ++seed) {
    for (int test_number = 0; test_number <= 4; ++test_number) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", test " + std::to_string(test_number));
      const int questions_test = test_number == kExampleTest ? 1 : test_number;  // the example asks test 1's
      const bool betting = test_number != 0;
      const QuizVariant& v = quiz_variant(questions_test);
      // The replies alternate with the seed, so right and wrong verdicts both come up.
      const bool position[] = {
          v.questions[0] == QuestionKind::Sphere1Position || v.questions[0] == QuestionKind::Sphere2Position,
          v.questions[1] == QuestionKind::Sphere1Position || v.questions[1] == QuestionKind::Sphere2Position};
      const std::array<int, 2> answers{seed % 2, (seed / 2) % 2};
      std::vector<std::string> keys;
      for (int i = 0; i < 2; ++i)
        append(keys, line_keys(position[i] ? (answers[i] == 1 ? "D" : "S") : (answers[i] == 1 ? "+" : "-")));
      if (betting) append(keys, line_keys("250"));
      keys.insert(keys.end(), {" ", " "});

      Rig rig({.typed = keys});
      rig.con.seed(seed * 1000 + test_number);
      InitialConditions initial;
      randomize_initial_conditions(rig.con.random_source(), initial);
      show_hidden_run(rig.p, initial, betting ? Stakes::Taken : Stakes::None);
      rig.p.game.stake = 40;
      rig.p.game.winnings = 1000;
      std::vector<Seen> seen;
      record_waits(rig, seen);
      run_test(rig.p.con, rig.p.sim, rig.p.game, questions_test);

      const std::array<int, 2> truths = truths_of(questions_test, rig.p.sim.state);
      const bool right = truths == answers;
      (right ? rights : wrongs)++;
      const float stake = betting ? 250 : 40;
      const float winnings = right ? 1000 + stake : 1000 - stake;
      EXPECT_EQ(rig.p.game.winnings, winnings);
      // A position is decided by less than a pixel when its sphere, drawn 50 pixels down its rod,
      // stands within half a pixel of the vertical.
      const auto& x = rig.p.sim.state.x;
      const auto close = [&](QuestionKind a) {
        return is_position(a) && std::fabs(std::sin(about_sphere1(a) ? x[2] : x[4]) * 50.0f) < 0.5f;
      };
      const std::array<bool, 2> within{close(asked[questions_test - 1][0]), close(asked[questions_test - 1][1])};
      const std::string expected = cues::kind_of(cues::Verdict{test_number, right, asked[questions_test - 1], answers,
                                                               truths, betting, stake, winnings, within});
      EXPECT_EQ(seen.back().kind, expected);
      EXPECT_EQ(rig.host.caption().kind, expected);
    }
  }
  EXPECT_GT(rights, 0);
  EXPECT_GT(wrongs, 0);
}

}  // namespace
}  // namespace morbi::test

namespace morbi::test {
namespace {

// "1.000" stakes one lira: the caption under the stake after Enter and the one during the
// replay say so, from the stake as typed.
TEST(QuizCaptions, AStakeTypedWithAPointBeforeThreeDigitsIsSaidPlainly) {
  std::vector<std::string> keys;
  append(keys, line_keys("+"));
  append(keys, line_keys("-"));
  append(keys, line_keys(" 1.000 "));
  keys.insert(keys.end(), {" ", " "});
  Rig rig({.typed = keys});
  show_hidden_run(rig.p, kDrawn, Stakes::None);
  std::vector<std::string> english_line3;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    const auto& en = rig.host.caption().english;
    english_line3.push_back(en.size() >= 3 ? en[2] : "");
  };
  std::string during_replay;
  rig.host.on_time_wait = [&](const Adapter&, double) {
    const auto& en = rig.host.caption().english;
    if (rig.host.caption().kind.rfind("replay ", 0) == 0 && en.size() >= 3) during_replay = en[2];
  };
  run_test(rig.p.con, rig.p.sim, rig.p.game, 2);
  EXPECT_EQ(rig.p.game.stake, 1.0f);
  const std::string said = "You staked 1 lira, not 1000: in \"1.000\" the point marks the decimals.";
  ASSERT_GE(english_line3.size(), 2u);
  EXPECT_EQ(english_line3[english_line3.size() - 2], said) << "after Enter, before the replay";
  EXPECT_EQ(during_replay, said) << "during the replay";
}

}  // namespace
}  // namespace morbi::test
