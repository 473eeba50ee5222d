// The questions and how the final state judges the replies: the texts the screens show, the
// replies each accepts, the two questions of each test, and the verdict on the two answers. No
// screen: the quiz's screens (game/quiz.h) ask and show what this decides.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "caption/question_kind.h"
#include "sim/pendulum.h"

namespace morbi {

/// A question as the screens show it: the 40-character text lines above its prompt, the prompt
/// that ends the sentence, and the sentence's end as the listing before the test shows it.
struct Question {
  std::vector<std::string_view> text_lines;
  std::string_view prompt;
  std::string_view listing_end;
  std::vector<std::string_view> accepted_replies;
};

const Question& question(QuestionKind kind);

/// Whether the reply, as the line input returns it, is exactly one of the kind's accepted replies.
bool reply_accepted(QuestionKind kind, std::string_view reply);
/// 0 for left or minus ("S", "s", "-"), 1 for right or plus.
int answer_code(QuestionKind kind, std::string_view reply);
/// 1 when the kind's decisive value of the state is 0 or more (right or plus), else 0.
int truth_code(QuestionKind kind, const PendulumState& state);
/// Whether a position question is decided by less than a pixel: its sphere stands within half a
/// screen pixel of its vertical in the state. Never for a velocity question.
bool decided_within_a_pixel(QuestionKind kind, const PendulumState& state);

/// The two questions a test asks, and whether the example asks them too (without a stake).
struct QuizVariant {
  std::array<QuestionKind, 2> questions;
  bool example_asks_these = false;
};

/// The example: the test before the stakes, which asks test 1's questions and takes no stake;
/// the captions give it this number.
inline constexpr int kExampleTest = 0;

/// The variant of test number 1 to 4.
const QuizVariant& quiz_variant(int test_number);

/// The two answers against the final state of the replay, as the verdict takes them.
struct Judgement {
  std::array<int, 2> answers{};  // answer codes of reply 1 and reply 2
  std::array<int, 2> truths{};   // truth codes of the two questions
  bool right = false;            // both answers equal their truths
};
Judgement judge(const QuizVariant& variant, std::string_view reply1, std::string_view reply2,
                const PendulumState& state);

}  // namespace morbi
