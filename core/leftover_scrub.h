// Wiping what a derivation leaves outside its own buffers. The engine wipes
// the secrets it keeps in named buffers, but the values the compiler
// spilled from registers, and the frames of routines that have returned,
// stay on the stack below the caller's frame until something else
// overwrites them, and the vector registers keep the last values they
// held. So every call that derived anything clears both before it returns.
#ifndef VARDHASH_CORE_LEFTOVER_SCRUB_H
#define VARDHASH_CORE_LEFTOVER_SCRUB_H

#include <cstddef>

// How much stack below its caller's frame scrub_leftovers overwrites. The
// deepest a derivation goes is a few KiB (the PBKDF2 and HMAC states, the
// SHA-256 schedule, ROMix's registers); the unit tests measure it and hold
// it below this. Small enough for any thread's stack, the browser's
// 64 KiB among them.
inline constexpr size_t StackScrubBytes = 16 * 1024;

// scrub_leftovers: writes zeros over StackScrubBytes of stack below the
// frame of its caller, then clears the vector registers
// (scrypt/vector_registers.h). Called by a function after the noinline
// function that did its work has returned, it overwrites that function's
// frames.
void scrub_leftovers();

#endif  // VARDHASH_CORE_LEFTOVER_SCRUB_H
