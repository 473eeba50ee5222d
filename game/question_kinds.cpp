// The four kinds of question, their texts and replies, and how the final state answers them.
#include <algorithm>
#include <stdexcept>

#include "game/questions.h"
#include "scene/scene.h"

namespace morbi {
namespace {

const Question kSphere1Position{
    {"La  sfera 1 si trova a sinistra o a  de-", "stra  rispetto alla  verticale  passante"},
    "per il carrello ? (S o D) ",
    "per il carrello ? ",
    {"S", "s", "D", "d"}};

const Question kSphere2Position{
    {"La  sfera 2 si trova a sinistra o a  de-", "stra  rispetto alla  verticale  passante"},
    "per la sfera 1 ? (S o D) ",
    "per la sfera 1 ? ",
    {"S", "s", "D", "d"}};

const Question kSphere1Velocity{
    {"La  sfera 1 si muove  verso destra (+) o"}, "verso sinistra (-) ? ", "verso sinistra (-) ? ", {"+", "-"}};

const Question kSphere2Velocity{
    {"La  sfera 2 si muove  verso destra (+) o"}, "verso sinistra (-) ? ", "verso sinistra (-) ? ", {"+", "-"}};

}  // namespace

const Question& question(QuestionKind kind) {
  switch (kind) {
    case QuestionKind::Sphere1Position: return kSphere1Position;
    case QuestionKind::Sphere2Position: return kSphere2Position;
    case QuestionKind::Sphere1Velocity: return kSphere1Velocity;
    case QuestionKind::Sphere2Velocity: return kSphere2Velocity;
  }
  throw std::invalid_argument("unknown question kind");
}

bool reply_accepted(QuestionKind kind, std::string_view reply) {
  const auto& accepted = question(kind).accepted_replies;
  return std::find(accepted.begin(), accepted.end(), reply) != accepted.end();
}

int answer_code(QuestionKind kind, std::string_view reply) {
  if (is_position(kind)) return (reply == "S" || reply == "s") ? 0 : 1;
  return reply == "-" ? 0 : 1;
}

int truth_code(QuestionKind kind, const PendulumState& state) {
  const auto& x = state.x;
  float decisive = 0;
  switch (kind) {
    case QuestionKind::Sphere1Position: decisive = x[kRod1Angle]; break;
    case QuestionKind::Sphere2Position:
      // The angle of rod 2 is taken from the vertical, so its sign places S2 against the
      // vertical through S1.
      decisive = x[kRod2Angle];
      break;
    case QuestionKind::Sphere1Velocity:
      // Horizontal velocity of S1 with a rod of 1 m: cart velocity plus the rod's rate.
      decisive = x[kCartVelocity] + x[kRod1Rate];
      break;
    case QuestionKind::Sphere2Velocity:
      // Added in this order, in single precision, so a sum near 0 keeps its sign.
      decisive = (x[kCartVelocity] + x[kRod2Rate]) + x[kRod1Rate];
      break;
  }
  // A value of exactly 0 counts as right or plus.
  return decisive >= 0 ? 1 : 0;
}

bool decided_within_a_pixel(QuestionKind kind, const PendulumState& state) {
  switch (kind) {
    case QuestionKind::Sphere1Position: return within_half_a_pixel_of_vertical(state.x[kRod1Angle]);
    case QuestionKind::Sphere2Position: return within_half_a_pixel_of_vertical(state.x[kRod2Angle]);
    case QuestionKind::Sphere1Velocity:
    case QuestionKind::Sphere2Velocity: return false;
  }
  return false;
}

const QuizVariant& quiz_variant(int test_number) {
  static const std::array<QuizVariant, 4> kVariants{{
      {{QuestionKind::Sphere1Position, QuestionKind::Sphere2Position}, true},
      {{QuestionKind::Sphere1Velocity, QuestionKind::Sphere2Velocity}, false},
      {{QuestionKind::Sphere1Position, QuestionKind::Sphere1Velocity}, false},
      {{QuestionKind::Sphere2Position, QuestionKind::Sphere2Velocity}, false},
  }};
  if (test_number < 1 || test_number > 4) throw std::out_of_range("test number outside 1 to 4");
  return kVariants[static_cast<std::size_t>(test_number - 1)];
}

Judgement judge(const QuizVariant& variant, std::string_view reply1, std::string_view reply2,
                const PendulumState& state) {
  Judgement j;
  j.truths = {truth_code(variant.questions[0], state), truth_code(variant.questions[1], state)};
  j.answers = {answer_code(variant.questions[0], reply1), answer_code(variant.questions[1], reply2)};
  j.right = j.answers == j.truths;
  return j;
}

}  // namespace morbi
