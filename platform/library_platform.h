// What the library needs of the system: the high-resolution counter, which
// times a derivation and bounds one in duration mode, and a way to let
// other threads run while one waits for another. The program's own seam
// (platform/platform.h) includes these; platform/library_posix.cpp and
// platform/library_win32.cpp implement them, each wholly inside one #if,
// the browser build has its own (web/engine/web_platform.cpp), and the unit tests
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

// A count that grows only while the calling thread runs on a processor,
// in units of its own (nanoseconds here, cycles there): only differences
// taken on one thread mean anything, compared with each other. Work timed
// by it is not lengthened by other threads that take the processor away.
// The library's own platforms alone implement it (its ROMix choice).
uint64_t ThreadWorkNow();

}  // namespace platform

#endif  // VARDHASH_PLATFORM_LIBRARY_PLATFORM_H
