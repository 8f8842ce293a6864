// What the library needs of the system: the high-resolution counter, which
// times a derivation and bounds one in duration mode, and a way to let
// other threads run while one waits for another. The program's own seam
// (platform/platform.h) includes these; platform/library_posix.cpp and
// platform/library_win32.cpp implement them, each wholly inside one #if,
// the browser build has its own (web/web_platform.cpp), and the unit tests
// link a recording implementation instead.
#ifndef VARDHASH_PLATFORM_LIBRARY_PLATFORM_H
#define VARDHASH_PLATFORM_LIBRARY_PLATFORM_H

#include <cstdint>

namespace platform {

// The high-resolution counter: ticks per second and the current value.
// The counter only ever moves forward.
uint64_t CounterFrequency();
uint64_t CounterNow();

// Gives the rest of the calling thread's time slice to another thread.
void YieldThread();

}  // namespace platform

#endif  // VARDHASH_PLATFORM_LIBRARY_PLATFORM_H
