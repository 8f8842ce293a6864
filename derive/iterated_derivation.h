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

// The fixed cost of every run: scrypt's N, r and p.
inline constexpr uint32_t CostN = 512;
inline constexpr uint32_t BlockSizeR = 256;
inline constexpr uint32_t ParallelismP = 1;

// The length of each run's output, which is the next run's salt.
inline constexpr uint32_t DerivedKeyLength = 32;
using DerivedKey = uint8_t[DerivedKeyLength];

// One derivation between its runs. RunDerivationWith takes it from start to
// end in one call; a caller that must regain control between runs (the
// browser's worker, which stays able to answer and to stop) takes the same
// steps one at a time, and the report comes out byte for byte the same.
struct DerivationInProgress {
  DerivedKey working;      // the next run's salt; each run's output lands here
  DerivedKey accumulator;  // the xor of every output so far: the key
  uint32_t password_len;   // measured once, before the first run
  uint32_t salt_len;       // 0 for a first run without a salt, else 32
  uint32_t runs;           // runs completed
  uint64_t start;          // counter value just before the first run
  uint64_t deadline;       // the end of duration mode, in counter ticks
  uint64_t elapsed_ms;     // the time of the report, set by EndDerivation
};

// RunDerivation: writes the parameter lines, runs the chained scrypt loop
// over Settings and writes the output key, the run count and the elapsed
// time. Stores the default duration into Settings when it applies, and
// leaves the Flags byte unchanged.
void RunDerivation();

// The same over the given engine.
void RunDerivationWith(ScryptFunction derive);

// The steps of RunDerivationWith. BeginDerivation writes the parameter
// lines of Settings (storing the default duration when it applies) and
// reads the start stamp; DeriveNextRun makes one run and returns whether
// another follows; EndDerivation takes the elapsed time at once and writes
// the result lines. Settings must not change between the steps.
void BeginDerivation(DerivationInProgress* derivation);
bool DeriveNextRun(DerivationInProgress* derivation, ScryptFunction derive);
void EndDerivation(DerivationInProgress* derivation);

// The counter value duration_seconds after start at frequency ticks per
// second; a deadline beyond the counter's range saturates at its largest
// value rather than wrapping into the past.
uint64_t DeadlineAfter(uint64_t start, uint64_t frequency, uint32_t duration_seconds);

#endif  // VARDHASH_DERIVE_ITERATED_DERIVATION_H
