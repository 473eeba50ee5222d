// What the window does next in a wait, decided from what it sees at one look: return, draw a
// frame, sleep, or wait for the desktop's events. A timed wait (a moment that passes) keeps its
// deadline to the microsecond and draws only the frames that fit before it; a wait for a key
// sleeps until a key, the cursor's blink, a frame or the sound device's rest is due. No SDL
// here, so every case is tested on its own.
#pragma once

#include <limits>

namespace morbi {

struct WaitMoment {
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  double now_s = 0;
  bool timed = false;  // a moment that passes, which ends at deadline_s; else a wait for a key
  double deadline_s = kNever;
  bool keys_waiting = false;     // keys in the program's buffer
  bool frame_wanted = false;     // the picture shown is out of date (FrameChange)
  bool frame_fits = true;        // a frame started now ends before the deadline (FrameBudget)
  double frame_due_s = 0;        // the next frame no earlier than this (one a refresh)
  double next_blink_s = kNever;  // the cursor's next turn, when the screen blinks
  double sound_rest_s = kNever;  // when the sound device may close to rest
};

enum class WaitStep {
  Return,         // the wait is over
  ShowAndReturn,  // the last frame of a wait that a key ends
  Show,           // a frame, then look again
  Sleep,          // a precise sleep until until_s, then finish on the clock near the deadline
  AwaitEvent,     // the desktop's next event, for at most timeout_ms (-1: however long)
};

struct WaitPlan {
  WaitStep step = WaitStep::Return;
  double until_s = 0;   // Sleep
  int timeout_ms = -1;  // AwaitEvent
  bool late = false;    // Return: the timed wait returns later than kLateS after its deadline
};

/// A timed wait sleeps precisely until this close to its end, then finishes on the clock, so
/// it returns within microseconds of the deadline.
inline constexpr double kWaitSpinS = 0.0001;
/// A long timed wait still looks at the desktop's events this often (a closed window, say).
inline constexpr double kWaitLongestSleepS = 0.05;
/// A timed wait that returns later than this after its deadline is late (the frame log says so).
inline constexpr double kWaitLateS = 0.0002;

WaitPlan plan_wait(const WaitMoment& at);

}  // namespace morbi
