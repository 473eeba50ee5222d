// A program thread that sleeps most of the time and must wake on time: a step of a run or the
// end of a tone. On a machine whose every core is busy, waking on time needs two favours from
// the system, both harmless to others: timers that fire when asked rather than up to 50 µs late,
// and a short turn on the processor (this thread uses only a few per cent of one), so that it
// runs as soon as it wakes rather than after another program's longer turn. Where the system
// knows neither, nothing changes.
#pragma once

namespace morbi {

/// Asks for prompt wake-ups of the calling thread; false where the system would not.
bool request_prompt_wakeups();

/// Sleeps for `seconds` as precisely as the system allows (no event handling meanwhile).
void sleep_precisely(double seconds);

}  // namespace morbi
