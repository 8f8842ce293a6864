// The library's platform on Windows: the performance counter,
// SwitchToThread, and the cycles the thread has run (QueryThreadCycleTime).
#if defined(_WIN32)

#include <windows.h>

#include "platform/library_platform.h"

namespace platform {

uint64_t CounterFrequency() {
  LARGE_INTEGER frequency{};
  // A failed query leaves 0, which the program's calibration rejects.
  QueryPerformanceFrequency(&frequency);
  return static_cast<uint64_t>(frequency.QuadPart);
}

uint64_t CounterNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<uint64_t>(now.QuadPart);
}

void YieldThread() { SwitchToThread(); }

uint64_t ThreadWorkNow() {
  ULONG64 cycles = 0;
  QueryThreadCycleTime(GetCurrentThread(), &cycles);
  return cycles;
}

}  // namespace platform

#endif  // defined(_WIN32)
