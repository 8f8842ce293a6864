// The iterated derivation and its report: the program's main work.
//
// D1 = scrypt(P, S, N = 512, r = 256, p = 1, dkLen = 32), where S is the
// 32-byte salt when one was given and the empty string otherwise;
// D(k+1) = scrypt(P, Dk, 512, 256, 1, 32); the key is D1 xor ... xor Dn.
// n is the iteration count, or in duration mode the number of runs until
// the counter has passed the deadline (at least one; the run in progress
// when the deadline passes is completed and counted).
#ifndef VARDHASH_DERIVE_ITERATED_DERIVATION_H
#define VARDHASH_DERIVE_ITERATED_DERIVATION_H

#include <cstdint>

#include "derive/scrypt_function.h"

// The duration when neither a count nor a duration was given.
inline constexpr uint32_t DefaultDurationSeconds = 5;

// RunDerivation: writes the parameter lines, runs the chained scrypt loop
// over Settings and writes the output key, the run count and the elapsed
// time. Stores the default duration into Settings when it applies, and
// leaves the Flags byte unchanged.
void RunDerivation();

// The same over the given engine.
void RunDerivationWith(ScryptFunction derive);

// The counter value duration_seconds after start at frequency ticks per
// second; a deadline beyond the counter's range saturates at its largest
// value rather than wrapping into the past.
uint64_t DeadlineAfter(uint64_t start, uint64_t frequency, uint32_t duration_seconds);

#endif  // VARDHASH_DERIVE_ITERATED_DERIVATION_H
