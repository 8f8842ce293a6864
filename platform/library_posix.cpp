// The library's platform on POSIX systems: CLOCK_MONOTONIC in nanoseconds,
// sched_yield, and the thread's processor time (CLOCK_THREAD_CPUTIME_ID).
#if !defined(_WIN32)

#include <sched.h>
#include <time.h>

#include "platform/library_platform.h"

namespace platform {

uint64_t CounterFrequency() { return 1000000000u; }

uint64_t CounterNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<uint64_t>(now.tv_nsec);
}

void YieldThread() { sched_yield(); }

uint64_t ThreadWorkNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u +
         static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace platform

#endif  // !defined(_WIN32)
