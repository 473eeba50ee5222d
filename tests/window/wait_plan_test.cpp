// The window's waits: what it does next at each look, for moments that pass and waits for a key.
#include "hosts/sdl/wait_plan.h"

#include <gtest/gtest.h>

namespace morbi {
namespace {

constexpr double kNever = WaitMoment::kNever;

// Every field not set here keeps WaitMoment's own default, so a case states just what differs from
// a plain moment.
WaitMoment timed(double now_s, double deadline_s) {
  WaitMoment at;
  at.now_s = now_s;
  at.timed = true;
  at.deadline_s = deadline_s;
  return at;
}
// Leaves `timed` at its default, so there is no deadline: the cases built on it expect AwaitEvent
// with a timeout where a timed moment gets Sleep.
WaitMoment for_key(double now_s) {
  WaitMoment at;
  at.now_s = now_s;
  return at;
}
// The moment is taken by value, changed and handed back, so calls can be nested to combine several
// changes in one case.
template <typename Change>
WaitMoment with(WaitMoment at, Change change) {
  change(at);
  return at;
}

TEST(WaitPlan, EachLookGivesTheNextStep) {
  // The inner lambda holds `due` by copy, because it runs inside with() after the outer call has
  // returned.
  const auto wanted_due = [](double due) {
    return [due](WaitMoment& at) {
      at.frame_wanted = true;
      at.frame_due_s = due;
    };
  };
  const struct {
    const char* what;
    WaitMoment at;
    WaitStep step;
    // Absolute time in seconds on the clock of `now_s`, whereas `timeout_ms` is a length from now.
    double until_s;
    // For AwaitEvent, -1 means no time limit; beside the other steps it is just filler.
    int timeout_ms;
    // The cases put the limit between 0.1 ms and 0.3 ms past the deadline.
    bool late;
  } cases[] = {
      // Moments that pass.
      {"the deadline reached", timed(2.0, 2.0), WaitStep::Return, 0, -1, false},
      {"0.1 ms past it is on time", timed(2.0001, 2.0), WaitStep::Return, 0, -1, false},
      {"0.3 ms past it is late", timed(2.0003, 2.0), WaitStep::Return, 0, -1, true},
      {"keys do not end a moment", with(timed(1.0, 2.0), [](WaitMoment& a) { a.keys_waiting = true; }), WaitStep::Sleep,
       1.05, -1, false},
      {"a long moment looks at the desktop every 50 ms", timed(1.0, 2.0), WaitStep::Sleep, 1.05, -1, false},
      {"a short one sleeps to just before its end", timed(1.0, 1.01), WaitStep::Sleep, 1.0099, -1, false},
      {"the cursor's turn comes first", with(timed(1.0, 2.0), [](WaitMoment& a) { a.next_blink_s = 1.02; }),
       WaitStep::Sleep, 1.02, -1, false},
      {"a frame that is due and fits", with(timed(1.0, 2.0), wanted_due(0.99)), WaitStep::Show, 0, -1, false},
      {"a frame that fits, not yet due", with(timed(1.0, 2.0), wanted_due(1.01)), WaitStep::Sleep, 1.01, -1, false},
      {"a frame that does not fit is left for after",
       with(with(timed(1.0, 2.0), wanted_due(0.99)), [](WaitMoment& a) { a.frame_fits = false; }), WaitStep::Sleep,
       1.05, -1, false},
      {"a frame not wanted is not drawn", with(timed(1.0, 2.0), [](WaitMoment& a) { a.frame_due_s = 0.5; }),
       WaitStep::Sleep, 1.05, -1, false},
      // Waits for a key.
      {"a key ends the wait", with(for_key(1.0), [](WaitMoment& a) { a.keys_waiting = true; }), WaitStep::Return, 0, -1,
       false},
      {"with the last frame when it is due",
       with(with(for_key(1.0), wanted_due(0.9)), [](WaitMoment& a) { a.keys_waiting = true; }), WaitStep::ShowAndReturn,
       0, -1, false},
      {"but not before its time",
       with(with(for_key(1.0), wanted_due(1.005)), [](WaitMoment& a) { a.keys_waiting = true; }), WaitStep::Return, 0,
       -1, false},
      {"the budget does not hold a key wait's frame",
       with(with(for_key(1.0), wanted_due(0.9)), [](WaitMoment& a) { a.frame_fits = false; }), WaitStep::Show, 0, -1,
       false},
      {"nothing to do: wait however long", for_key(1.0), WaitStep::AwaitEvent, 0, -1, false},
      {"until the cursor turns, rounded up", with(for_key(1.0), [](WaitMoment& a) { a.next_blink_s = 1.2701; }),
       WaitStep::AwaitEvent, 0, 271, false},
      {"at least 1 ms", with(for_key(1.0), [](WaitMoment& a) { a.next_blink_s = 1.0; }), WaitStep::AwaitEvent, 0, 1,
       false},
      {"until the sound device may rest", with(for_key(1.0), [](WaitMoment& a) { a.sound_rest_s = 3.5; }),
       WaitStep::AwaitEvent, 0, 2500, false},
      {"until a frame is due", with(with(for_key(1.0), wanted_due(1.0155)), [](WaitMoment& a) { a.sound_rest_s = 3; }),
       WaitStep::AwaitEvent, 0, 16, false},
  };
  for (const auto& c : cases) {
    const WaitPlan plan = plan_wait(c.at);
    EXPECT_EQ(plan.step, c.step) << c.what;
    // Each step is checked only on the field it uses, so the other columns of a row are filler;
    // Show and ShowAndReturn are settled by the step alone.
    if (c.step == WaitStep::Sleep) {
      EXPECT_NEAR(plan.until_s, c.until_s, 1e-12) << c.what;
    } else if (c.step == WaitStep::AwaitEvent) {
      // The timeout is rounded up so the wait does not end before its cause: from 1.0 to 1.2701 is
      // 270.1 ms, hence 271, and a frame 15.5 ms away gives 16, ahead of the sound's 2000.
      EXPECT_EQ(plan.timeout_ms, c.timeout_ms) << c.what;
    } else if (c.step == WaitStep::Return) {
      EXPECT_EQ(plan.late, c.late) << c.what;
    }
  }
}

// The lengths lie on both sides of the 50 ms look: 0.049 s left must wake by 10.0489, just before
// the deadline, while 0.2 s left must wake by 10.05. Only upper bounds are checked, so an earlier
// wake would pass.
TEST(WaitPlan, AMomentNeverSleepsPastItsDeadline) {
  for (double left : {0.0002, 0.001, 0.03, 0.049, 0.2, 5.0}) {
    WaitMoment at = timed(10.0, 10.0 + left);
    // With no cursor turn to shorten the sleep, the deadline and the longest sleep are the bounds
    // left to test.
    at.next_blink_s = kNever;
    const WaitPlan plan = plan_wait(at);
    // Stops the test on any other step, since `until_s` is compared only for Sleep.
    ASSERT_EQ(plan.step, WaitStep::Sleep) << left;
    EXPECT_LE(plan.until_s, at.deadline_s - kWaitSpinS + 1e-12) << left;
    EXPECT_LE(plan.until_s, at.now_s + kWaitLongestSleepS + 1e-12) << left;
  }
}

}  // namespace
}  // namespace morbi
