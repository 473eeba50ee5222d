// Keys and line input: what the player types, edits and sees echoed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/rig.h"

namespace morbi {
namespace {

// Scripted keys go through the console's polls, waits and line input, and the tests check the
// reply, the echo on the screen and the cursor. Each rig takes two scripts: keys in the first are
// handed out only when the console waits for input, those in the second are present from the
// start. Line input edits its text key by key until Enter, and number input builds on it, asking
// again until the reply parses. Callbacks on the host look at the screen in the middle of input,
// before the next key arrives.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

test::RigOptions typing(const std::string& keys, const std::string& ahead = "") {
  test::RigOptions options;
  options.keys = keys;
  options.ahead = ahead;
  return options;
}

// Polling between waits must come back empty although the script still has keys. A loop that
// clears pending keys by polling would otherwise swallow the answer meant for the next question.
TEST(Keyboard, LonePollNeverReceivesScriptKeysButAKeyPauseDoes) {
  test::Rig rig(typing("a b"));
  EXPECT_EQ(rig.con.poll_key(), "");
  EXPECT_EQ(rig.con.wait_key(), "a");
  EXPECT_EQ(rig.con.poll_key(), "");
  EXPECT_EQ(rig.con.wait_key(), "b");
  EXPECT_THROW(rig.con.wait_key(), ScriptExhausted);
}

TEST(Keyboard, KeysTypedAheadAreThereAtStart) {
  test::Rig rig(typing("b", "x <F1>"));
  EXPECT_EQ(rig.con.poll_key(), "x") << "a key typed before start-up must be seen by the first poll";
  // The length is given because the literal starts with a zero byte, where a plain C string would
  // end. The semicolon is character 59, the scan code of F1.
  EXPECT_EQ(rig.con.wait_key(), std::string("\0;", 2));
  EXPECT_EQ(rig.con.wait_key(), "b");
}

// A deadline already past leaves the clock alone: after 2.5, waiting until 1.0 does not turn it
// back. An infinite wait for time could never finish on a scripted clock, so the host throws
// instead of hanging.
TEST(Keyboard, WaitingForTimeKeepsTheClockAndNeverEndsWithoutADeadline) {
  test::Rig rig;
  rig.con.wait_until(2.5);
  rig.con.wait_until(1.0);
  EXPECT_DOUBLE_EQ(rig.con.now_s(), 2.5);
  KeyBuffer keys;
  EXPECT_THROW(rig.host.wait(rig.con.adapter(), keys, std::numeric_limits<double>::infinity(), WaitReason::Time),
               std::logic_error);
}

struct LineCase {
  const char* keys;
  std::string reply;
};

TEST(InputLine, EditingKeysShapeTheReply) {
  const std::vector<LineCase> cases = {
      {"S <Enter>", "S"},
      {"<Enter>", ""},
      {"<Space> S <Space> <Enter>", "S"},  // the blanks around the line are taken off
      {"<Space> <Space> <Enter>", ""},
      {"S <Space> S <Enter>", "S S"},  // a blank inside it stays
      {"Ciao <Backspace> <Backspace> x <Enter>", "Cix"},
      {"<Backspace> a <Enter>", "a"},  // nothing to remove
      {"abc <Esc> d <Enter>", "d"},
      {"a <Up> <F1> <Left> <Tab> b <Enter>", "ab"},  // extended and control keys are ignored
      {"giù <Enter>", "gi\x97"},                     // CP437 letters
  };
  for (const LineCase& c : cases) {
    // A fresh rig per case gives each script its own key queue and an empty screen.
    test::Rig rig(typing(c.keys));
    rig.con.locate(5, 1);
    EXPECT_EQ(rig.con.input_line("? "), c.reply) << c.keys;
  }
}

// The screen keeps the blanks typed around a line even though the line returned has none.
TEST(InputLine, TheEchoKeepsTheBlanksTheReplyLoses) {
  test::Rig rig(typing("<Space> S <Space> <Enter>"));
  rig.con.locate(10, 8);
  EXPECT_EQ(rig.con.input_line("Giochi ancora     ?(S/N)"), "S");
  EXPECT_EQ(rig.row(10), blanks(7) + "Giochi ancora     ?(S/N) S " + blanks(6));
}

TEST(InputLine, EchoShowsTheEditedLineAndEnterMovesToTheNextRow) {
  test::Rig rig(typing("Ciao <Backspace> <Backspace> x <Enter>"));
  rig.con.locate(10, 8);
  rig.con.input_line("Giochi ancora     ?(S/N)");
  EXPECT_EQ(rig.row(10), blanks(7) + "Giochi ancora     ?(S/N)Cix" + blanks(6));
  EXPECT_EQ(rig.con.adapter().cursor_row, 11);
  EXPECT_EQ(rig.con.adapter().cursor_col, 1);
  EXPECT_FALSE(rig.con.adapter().cursor_visible) << "the cursor must be hidden again after the line";
}

TEST(InputLine, CursorIsShownWhileTyping) {
  test::Rig rig(typing("a <Enter>"));
  bool visible_at_every_wait = true;
  // The flag is combined with &= so that one wait with a hidden cursor fails the test, even if
  // later waits show it.
  rig.host.on_input_wait = [&](const Adapter& screen, int) { visible_at_every_wait &= screen.cursor_visible; };
  rig.con.input_line("> ");
  EXPECT_TRUE(visible_at_every_wait);
}

TEST(InputLine, BackspaceAcrossAWrappedRowBlanksTheRightCells) {
  // The prompt fills columns 1-37, so the fourth character wraps to row 2.
  test::Rig rig(typing("abcd <Backspace> <Backspace> X <Enter>"));
  rig.con.locate(1, 1);
  const std::string reply = rig.con.input_line(blanks(37));
  EXPECT_EQ(reply, "abX");
  EXPECT_EQ(rig.row(1), blanks(37) + "abX");
  EXPECT_EQ(rig.row(2), blanks(40)) << "the removed wrapped character must be blanked";
}

// The script types 255 times "a" and then 45 times "b", so a single "b" in the reply would show
// that the limit let a character through. Enter still works once the line is full.
TEST(InputLine, StopsTakingCharactersAt255) {
  std::string keys;
  for (int i = 0; i < 300; ++i) keys += (i < 255 ? "a " : "b ");
  keys += "<Enter>";
  test::Rig rig(typing(keys));
  rig.con.locate(1, 1);
  EXPECT_EQ(rig.con.input_line(""), std::string(255, 'a'));
}

// Five replies are refused before the 5 is taken, the empty one among them. The next question must
// start on row 13 again, although Enter has moved the cursor down each time.
TEST(InputNumber, RefusedRepliesVanishAndTheQuestionIsAskedAgain) {
  test::Rig rig(typing("1e999 <Enter> nan <Enter> <Enter> 12abc <Enter> 1e40 <Enter> 5 <Enter>"));
  rig.con.screen_mode(ScreenMode::Graphics);
  rig.con.locate(13, 1);
  int asked = 0;
  rig.host.on_input_wait = [&](const Adapter&, int) {
    // Every question is asked on a clean row 13 with nothing below it.
    if (rig.row(14) != blanks(40)) ADD_FAILURE() << "row 14 shows " << rig.row(14);
    // This counts input waits, not questions. The check at the end only needs to know that the
    // callback ran, so that the look at row 14 took place.
    ++asked;
  };
  EXPECT_EQ(rig.con.input_number("Quanto scommetti ? "), 5.0f);
  EXPECT_EQ(rig.row(13), "Quanto scommetti ? 5" + blanks(20));
  EXPECT_GT(asked, 0);
}

// The prompt takes 19 cells and the reply 50, so the 69 cells fill row 13 and 29 columns of row
// 14. Blanking only the row of the question would leave the rest of the reply behind.
TEST(InputNumber, RefusedLongReplyIsBlankedOnEveryRowItFilled) {
  std::string keys;
  for (int i = 0; i < 50; ++i) keys += "x ";
  keys += "<Enter> .5 <Enter>";
  test::Rig rig(typing(keys));
  rig.con.locate(13, 1);
  EXPECT_EQ(rig.con.input_number("Quanto scommetti ? "), 0.5f);
  EXPECT_EQ(rig.row(13), "Quanto scommetti ? .5" + blanks(19));
  EXPECT_EQ(rig.row(14), blanks(40));
  EXPECT_EQ(rig.row(15), blanks(40));
}

TEST(InputNumber, AcceptsNegativeZeroAndExponents) {
  test::Rig rig(typing("-0 <Enter> 1e3 <Enter> <Space> 5 <Space> <Enter>"));
  const float zero = rig.con.input_number("");
  EXPECT_EQ(zero, 0.0f);
  // Comparing with 0.0f cannot tell -0 from 0, so the sign bit is read as well.
  EXPECT_TRUE(std::signbit(zero));
  EXPECT_EQ(rig.con.input_number(""), 1000.0f);
  EXPECT_EQ(rig.con.input_number(""), 5.0f);
}

}  // namespace
}  // namespace morbi
