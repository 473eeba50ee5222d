// One run of the program as every entry point starts it: the start choices taken, the hooks
// called once each in their order, the status of the program's own end, and whatever else ends
// it handed on after the state was left.
#include <gtest/gtest.h>

#include <string>

#include "app/program_run.h"
#include "tests/ranking/board_files.h"
#include "tests/support/rig.h"

namespace morbi::test {
namespace {

// The lesson's eleven waits, then Enter for the reset question: a run that ends by itself.
std::string lesson_to_its_end() {
  std::string keys;
  for (int i = 0; i < 11; ++i) keys += "a ";
  return keys + "<Enter>";
}

TEST(ProgramRun, TheHooksComeInTheirOrderAndTheEndGivesItsStatus) {
  const struct {
    const char* what;
    std::string keys;
    const char* hooks;  // s: on_start, e: on_end, l: on_leave
    bool ends;          // false: the key script runs out
  } cases[] = {
      {"the lesson to the reset question", lesson_to_its_end(), "s e0 l", true},
      {"the key script running out in the lesson", "a a a", "s l", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig(with_keys(c.keys));
    write_bytes(rig.dir() / "graduor", repeat(kResetRecord, 20));
    std::string hooks;
    int waits_at_start = -1;
    bool lesson_first = false;
    std::size_t tones_before_cover = 1;
    rig.host.on_input_wait = [&](const Adapter& screen, int wait) {
      if (wait != 1) return;
      lesson_first = screen.mode == ScreenMode::Graphics && screen.palette == 1;
      tones_before_cover = rig.host.tones().size();
    };
    ProgramRun run;
    run.start.lesson_only = true;
    run.start.skip_march = true;
    run.on_start = [&](Program& p) {
      hooks += "s";
      waits_at_start = rig.host.input_waits();
      EXPECT_TRUE(p.start.lesson_only && p.start.skip_march) << "the start choices were not the run's";
    };
    run.on_end = [&](Program&, int status) { hooks += " e" + std::to_string(status); };
    run.on_leave = [&](Program&) { hooks += " l"; };
    if (c.ends) EXPECT_EQ(run_program(rig.host, run), 0);
    else EXPECT_THROW(run_program(rig.host, run), ScriptExhausted);
    EXPECT_EQ(hooks, c.hooks);
    EXPECT_EQ(waits_at_start, 0) << "on_start came after the first screen";
    EXPECT_TRUE(lesson_first) << "the run did not start at the lesson's cover";
    EXPECT_EQ(tones_before_cover, 0u) << "the march played though it was skipped";
  }
}

}  // namespace
}  // namespace morbi::test
