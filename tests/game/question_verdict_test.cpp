// How the final state of the replay answers each kind of question, and which replies count.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/questions.h"

namespace morbi {
namespace {

PendulumState state_of(float x2, float x3, float x4, float x5, float x6) {
  PendulumState s;
  s.x = {0.7f, x2, x3, x4, x5, x6};
  return s;
}

struct TruthCase {
  const char* what;
  QuestionKind kind;
  PendulumState state;
  int truth;  // 1 right or plus, 0 left or minus
};

TEST(QuestionVerdict, FinalStateDecidesRightOrPlusWithZeroCountingAsRight) {
  const TruthCase cases[] = {
      {"S1 to the right", QuestionKind::Sphere1Position, state_of(0, 0.2f, 0, 0, 0), 1},
      {"S1 to the left", QuestionKind::Sphere1Position, state_of(0, -0.2f, 0, 0, 0), 0},
      {"S1 exactly below the cart", QuestionKind::Sphere1Position, state_of(-1, 0, -1, -1, -1), 1},
      {"S2 judged by rod 2 alone", QuestionKind::Sphere2Position, state_of(0, -0.5f, 0, 0.01f, 0), 1},
      {"S2 to the left of S1", QuestionKind::Sphere2Position, state_of(0, 0.5f, 0, -0.01f, 0), 0},
      {"S2 exactly below S1", QuestionKind::Sphere2Position, state_of(-1, -1, -1, 0, -1), 1},
      {"S1 moving right", QuestionKind::Sphere1Velocity, state_of(-0.1f, 0, 0.3f, 0, -5), 1},
      {"S1 moving left", QuestionKind::Sphere1Velocity, state_of(0.1f, 0, -0.3f, 0, 5), 0},
      {"S1 at rest sideways", QuestionKind::Sphere1Velocity, state_of(0.25f, -1, -0.25f, -1, -1), 1},
      {"S2 moving right", QuestionKind::Sphere2Velocity, state_of(0.1f, 0, 0.1f, 0, -0.15f), 1},
      {"S2 moving left", QuestionKind::Sphere2Velocity, state_of(0.1f, 0, 0.1f, 0, -0.25f), 0},
      {"S2 at rest sideways", QuestionKind::Sphere2Velocity, state_of(0.5f, -1, -0.25f, -1, -0.25f), 1},
      // Cart and rod-2 rates are added first: 1 + (-1e-8) is 1 in single precision, so the
      // sum is exactly 0 and the reply "+" is right (adding x4 first would give a negative sum).
      {"S2 sum in its own order", QuestionKind::Sphere2Velocity, state_of(1, 0, -1, 0, -1e-8f), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truth_code(c.kind, c.state), c.truth) << c.what;
  }
}

struct ReplyCase {
  QuestionKind kind;
  std::string reply;
  bool accepted;
  int code;  // when accepted
};

// The reply is judged exactly as the line input returns it (which has taken off the blanks
// around it): a blank the judging is given is part of the reply.
TEST(QuestionVerdict, OnlyTheRepliesOfEachKindAreAcceptedExactly) {
  const ReplyCase cases[] = {
      {QuestionKind::Sphere1Position, "S", true, 0},    {QuestionKind::Sphere1Position, "s", true, 0},
      {QuestionKind::Sphere1Position, "D", true, 1},    {QuestionKind::Sphere2Position, "d", true, 1},
      {QuestionKind::Sphere1Position, "SS", false, 0},  {QuestionKind::Sphere1Position, "sinistra", false, 0},
      {QuestionKind::Sphere2Position, "1", false, 0},   {QuestionKind::Sphere2Position, "", false, 0},
      {QuestionKind::Sphere2Position, " D ", false, 0}, {QuestionKind::Sphere1Position, "+", false, 0},
      {QuestionKind::Sphere1Position, "S S", false, 0}, {QuestionKind::Sphere1Velocity, " - ", false, 0},
      {QuestionKind::Sphere1Velocity, "+", true, 1},    {QuestionKind::Sphere2Velocity, "-", true, 0},
      {QuestionKind::Sphere1Velocity, "D", false, 0},   {QuestionKind::Sphere2Velocity, "s", false, 0},
      {QuestionKind::Sphere2Velocity, "+-", false, 0},  {QuestionKind::Sphere1Velocity, "", false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reply_accepted(c.kind, c.reply), c.accepted) << "reply \"" << c.reply << "\"";
    if (c.accepted) {
      EXPECT_EQ(answer_code(c.kind, c.reply), c.code) << "reply \"" << c.reply << "\"";
    }
  }
}

struct PixelCase {
  const char* what;
  QuestionKind kind;
  PendulumState state;
  bool within;
};

// A sphere is drawn 50 pixels down its rod: within half a pixel of the vertical below
// |sin(angle)| = 0.01, about 0.0100002 rad. A velocity question is never decided so.
TEST(QuestionVerdict, APositionWithinHalfAPixelOfTheVerticalIsDecidedByLessThanAPixel) {
  const PixelCase cases[] = {
      {"S1 tilted 8e-7 rad", QuestionKind::Sphere1Position, state_of(0, 8e-7f, 0, 0.3f, 0), true},
      {"S1 tilted -0.0099 rad", QuestionKind::Sphere1Position, state_of(0, -0.0099f, 0, 0, 0), true},
      {"S1 tilted 0.0101 rad", QuestionKind::Sphere1Position, state_of(0, 0.0101f, 0, 0, 0), false},
      {"S1 upright, S2 tilted", QuestionKind::Sphere2Position, state_of(0, 0, 0, 0.2f, 0), false},
      {"S2 tilted -3e-5 rad", QuestionKind::Sphere2Position, state_of(0, 0.5f, 0, -3e-5f, 0), true},
      {"S2 exactly upright", QuestionKind::Sphere2Position, state_of(0, 0.5f, 0, 0, 0), true},
      {"S1 velocity, S1 upright", QuestionKind::Sphere1Velocity, state_of(0.001f, 0, 0, 0, 0), false},
      {"S2 velocity, S2 upright", QuestionKind::Sphere2Velocity, state_of(0.001f, 0, 0, 0, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(decided_within_a_pixel(c.kind, c.state), c.within) << c.what;
}

struct VerdictCase {
  const char* what;
  int test_number;
  const char* reply1;
  const char* reply2;
  std::array<int, 2> answers;  // the replies' codes: 1 right or plus, 0 left or minus
  std::array<int, 2> truths;   // what the final state says to the two questions
  bool right;
};

// The judgement the test routine gives its verdict from. In the state below S1 stands right of
// the cart (rod 1 at +0.2), S2 left of S1 (rod 2 at -0.1), S1 moves left (0.1 - 0.3 < 0) and S2
// right ((0.1 + 0.5) - 0.3 > 0): the truths of each test follow from its two questions.
TEST(QuestionVerdict, OneWrongAnswerMakesTheWholeTestWrong) {
  const PendulumState s = state_of(0.1f, 0.2f, -0.3f, -0.1f, 0.5f);
  const VerdictCase cases[] = {
      {"positions both right", 1, "d", "s", {1, 0}, {1, 0}, true},
      {"S2 position wrong", 1, "D", "D", {1, 1}, {1, 0}, false},
      {"S1 position wrong", 1, "S", "S", {0, 0}, {1, 0}, false},
      {"both positions wrong", 1, "s", "d", {0, 1}, {1, 0}, false},
      {"velocities both right", 2, "-", "+", {0, 1}, {0, 1}, true},
      {"S2 velocity wrong", 2, "-", "-", {0, 0}, {0, 1}, false},
      {"S1 velocity wrong", 2, "+", "+", {1, 1}, {0, 1}, false},
      {"S1 position and velocity right", 3, "D", "-", {1, 0}, {1, 0}, true},
      {"S1 position right, velocity wrong", 3, "D", "+", {1, 1}, {1, 0}, false},
      {"S2 position and velocity right", 4, "S", "+", {0, 1}, {0, 1}, true},
      {"S2 position wrong, velocity right", 4, "d", "+", {1, 1}, {0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("test ") + std::to_string(c.test_number) + ": " + c.what);
    const Judgement j = judge(quiz_variant(c.test_number), c.reply1, c.reply2, s);
    EXPECT_EQ(j.answers, c.answers);
    EXPECT_EQ(j.truths, c.truths);
    EXPECT_EQ(j.right, c.right);
  }
}

}  // namespace
}  // namespace morbi
