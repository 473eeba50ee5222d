#include "hosts/sdl/wait_plan.h"

#include <algorithm>
#include <cmath>

namespace morbi {

WaitPlan plan_wait(const WaitMoment& at) {
  const double t = at.now_s;
  if (!at.timed && at.keys_waiting)
    return {at.frame_wanted && t >= at.frame_due_s ? WaitStep::ShowAndReturn : WaitStep::Return};
  if (at.timed && t >= at.deadline_s) return {.step = WaitStep::Return, .late = t - at.deadline_s > kWaitLateS};

  const bool frame_next = at.frame_wanted && (!at.timed || at.frame_fits);
  if (frame_next && t >= at.frame_due_s) return {WaitStep::Show};
  if (at.timed) {
    // One precise sleep to the next thing to do (a frame, the cursor's blink, or just before
    // the deadline, at most 50 ms). Keys wait in the desktop's queue meanwhile: a timed wait
    // does not end for them. Every wake-up on a busy machine may come late, so there is only
    // one a wait, and no yielding at the end: that hands the processor to another program for
    // its whole turn, milliseconds.
    double until = std::min({at.deadline_s - kWaitSpinS, t + kWaitLongestSleepS, at.next_blink_s});
    if (frame_next) until = std::min(until, at.frame_due_s);
    return {.step = WaitStep::Sleep, .until_s = until};
  }
  // Even a long key pause lets the sound device rest.
  double wake = std::min(at.next_blink_s, at.sound_rest_s);
  if (at.frame_wanted) wake = std::min(wake, at.frame_due_s);
  int timeout_ms = -1;
  if (std::isfinite(wake)) timeout_ms = std::max(1, static_cast<int>(std::ceil((wake - t) * 1000.0)));
  return {.step = WaitStep::AwaitEvent, .timeout_ms = timeout_ms};
}

}  // namespace morbi
