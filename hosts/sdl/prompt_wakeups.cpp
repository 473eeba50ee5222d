#include "hosts/sdl/prompt_wakeups.h"

#include <chrono>
#include <cstdint>
#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace morbi {

#ifdef __linux__
namespace {

// The kernel's struct sched_attr (sched_setattr(2)); glibc 2.36 has no wrapper for it.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};

constexpr unsigned long kTimerSlackNs = 1000;
// For a normal thread, sched_runtime is its turn on the processor (kernels since 6.12; older
// ones ignore it). 0.3 ms: a frame and a step's drawing fit in a few turns.
constexpr std::uint64_t kTurnNs = 300000;

}  // namespace

bool request_prompt_wakeups() {
  const bool slack = prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0) == 0;
  SchedAttr attr{};
  attr.size = sizeof attr;
  attr.sched_policy = 0;  // SCHED_OTHER, nice unchanged below
  attr.sched_nice = static_cast<std::int32_t>(getpriority(PRIO_PROCESS, 0));
  attr.sched_runtime = kTurnNs;
  const bool turn = syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
  return slack && turn;
}
#else
bool request_prompt_wakeups() { return false; }
#endif

void sleep_precisely(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace morbi
