// The quiz: one test's questions, stake, replay and verdict; and the band of rows they use.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "caption/cues.h"
#include "caption/question_kind.h"
#include "console/console.h"
#include "game/player.h"
#include "sim/pendulum.h"

namespace morbi {

/// A whole row of the 40-column screen in blanks.
inline constexpr std::string_view kBlankTextRow = "                                        ";
static_assert(kBlankTextRow.size() == 40);

/// Blanks text rows 10 to 21 (40 blanks from column 1 on each).
void clear_text_rows(Console& con);
/// The test routine for test number 1 to 4 (the example test uses routine 1 with betting off):
/// questions about the hidden run just made, the stake, the replay and the verdict.
void run_test(Console& con, Simulation& sim, GameState& game, int test_number);
/// Asks the stake until it is greater than 0 and at most 10000; leaves rows 10–21 blank.
void enter_bet(Console& con, GameState& game);
/// Takes the player's name key by key in the 10-place field on row 23.
/// Under the opening screen for the first game of a run; for another player's game, alone.
enum class NameScreen : std::uint8_t { Opening, AnotherPlayer };
void enter_player_name(Console& con, GameState& game, NameScreen screen = NameScreen::Opening);

// ---- The questions ------------------------------------------------------------------------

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

/// The two questions a test routine asks and whether its stake depends on the betting flag.
struct QuizVariant {
  std::array<QuestionKind, 2> questions;
  bool stake_only_when_betting = false;
};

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
