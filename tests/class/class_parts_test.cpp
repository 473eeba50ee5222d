// The class server's own pieces on their own: its JSON text, the open games' file and the
// replay's bound on a record.
#include <gtest/gtest.h>

#include "class/replay_check.h"
#include "class/sessions.h"
#include "tests/class/server_case.h"
#include "tests/support/rig.h"
#include "wire/json_text.h"

namespace morbi::test {
namespace {
namespace fs = std::filesystem;

TEST(ClassJson, MarkupInNamesIsWrittenAsEscapes) {
  EXPECT_EQ(classroom::json_string("<b>&\"\\\n"), "\"\\u003cb\\u003e\\u0026\\\"\\\\\\u000a\"");
  std::string error;
  const auto parsed = classroom::parse_string_object(R"({"a":"\u00e8\ud83d\ude00\/"})", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->at("a"), "\xC3\xA8\xF0\x9F\x98\x80/");
  EXPECT_FALSE(classroom::parse_string_object(R"({"a":"\ud83d"})", error)) << "a lone surrogate";
  EXPECT_FALSE(classroom::parse_string_object("{\"a\":\"\x01\"}", error)) << "a raw control character";
}

TEST(ClassSessions, AGameExpiresAfterItsHoursAndIsForgottenByTheNextStart) {
  TempFolder dir;
  const fs::path file = dir.path() / "graduor.class-sessions";
  std::string detail;
  std::string id;
  {
    classroom::Sessions sessions(file, {10, 3600});
    ASSERT_EQ(sessions.load(1000), "");
    const auto opened = sessions.open(1000, detail, std::string("10:20:30"));
    ASSERT_TRUE(opened) << detail;
    id = opened->first;
    std::string clock;
    EXPECT_EQ(sessions.claim(id, 1000 + 3600, clock), classroom::Claim::Ok);
    EXPECT_EQ(clock, "10:20:30");
    EXPECT_EQ(sessions.claim(id, 1000 + 3600, clock), classroom::Claim::Busy) << "a result being placed";
    sessions.finish(id, false);
    EXPECT_EQ(sessions.claim(id, 1000 + 3601, clock), classroom::Claim::Expired);
  }
  classroom::Sessions again(file, {10, 3600});
  ASSERT_EQ(again.load(1000 + 60), "");
  EXPECT_EQ(again.open_count(), 1u) << "an open game was not kept across a restart";
  classroom::Sessions late(file, {10, 3600});
  ASSERT_EQ(late.load(1000 + 3601), "");
  EXPECT_EQ(late.open_count(), 0u) << "an expired game was kept";
  // A damaged line in the file is left out, the others kept.
  write_text_file(file, id + " 10:20:30 1000 0\nrubbish\n" + std::string(32, 'b') + " 25:00:00 1000 0\n");
  classroom::Sessions read(file, {10, 3600});
  ASSERT_EQ(read.load(1000), "");
  EXPECT_EQ(read.open_count(), 1u);
}

TEST(ReplayCheck, ARecordThatRunsOnForeverIsCutShort) {
  const classroom::PictureShelf pictures({asset_dir()});
  classroom::ReplayBounds bounds;
  bounds.max_input_waits = 10;
  const classroom::ReplayVerdict verdict =
      classroom::replay_record(pictures, kWinClock, golden("win/keys"), golden("win/board-before"), bounds);
  EXPECT_EQ(verdict.outcome, classroom::ReplayOutcome::TooLong);
  EXPECT_LE(verdict.input_waits, 10);
}

}  // namespace
}  // namespace morbi::test
