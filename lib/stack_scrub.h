// Wiping the stack a derivation used. The engine wipes the secrets it
// keeps in named buffers, but what the compiler spilled from registers,
// and the frames of routines that have returned, stay below the caller's
// frame until something else overwrites them. So every call of the library
// that derived anything overwrites that stretch of stack before it
// returns.
#ifndef VARDHASH_LIB_STACK_SCRUB_H
#define VARDHASH_LIB_STACK_SCRUB_H

#include <cstddef>

// How much stack below its caller's frame stack_scrub overwrites. The
// deepest a derivation goes is a few KiB (the PBKDF2 and HMAC states, the
// SHA-256 schedule, ROMix's registers); the unit tests measure it and hold
// it below this. Small enough for any thread's stack, the browser's
// 64 KiB among them.
inline constexpr size_t StackScrubBytes = 16 * 1024;

// stack_scrub: writes zeros over StackScrubBytes of stack below the
// frame of its caller. Called by a function after the noinline function
// that did its work has returned, it overwrites that function's frames.
void stack_scrub();

#endif  // VARDHASH_LIB_STACK_SCRUB_H
