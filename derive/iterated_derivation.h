// The iterated derivation with its report: the program's main work. The
// runs are the library's chain (core/chain.h); this adds the report the
// program writes around them, and the program's way with an engine
// failure, which ends the process.
#ifndef VARDHASH_DERIVE_ITERATED_DERIVATION_H
#define VARDHASH_DERIVE_ITERATED_DERIVATION_H

#include <cstdint>

#include "core/chain.h"

// The duration when neither a count nor a duration was given.
inline constexpr uint32_t DefaultDurationSeconds = 5;

// One derivation between its runs. RunDerivationWith takes it from start to
// end in one call; a caller that must regain control between runs (the
// browser's worker, which stays able to answer and to stop) takes the same
// steps one at a time, and the report comes out byte for byte the same.
struct DerivationInProgress {
  Chain chain;          // the runs, the key and the start stamp
  uint64_t elapsed_ms;  // the time of the report, set by EndDerivation
};

// RunDerivation: writes the parameter lines, runs the chained scrypt loop
// over Settings and writes the output key, the run count and the elapsed
// time. Stores the default duration into Settings when it applies, and
// leaves the Flags byte unchanged. Wipes the derivation's buffers before
// it returns; an engine failure ends the process with the engine's
// message.
void RunDerivation();

// The same over the given engine.
void RunDerivationWith(ScryptFunction derive);

// The steps of RunDerivationWith. BeginDerivation writes the parameter
// lines of Settings (storing the default duration when it applies) and
// reads the start stamp; DeriveNextRun makes one run and returns whether
// another follows; EndDerivation takes the elapsed time at once, releases
// the table and writes the result lines, leaving the key in the chain's
// accumulator for the caller, who wipes the derivation (chain_wipe) once
// done with it. Settings must not change between the steps.
void BeginDerivation(DerivationInProgress* derivation);
bool DeriveNextRun(DerivationInProgress* derivation, ScryptFunction derive);
void EndDerivation(DerivationInProgress* derivation);

#endif  // VARDHASH_DERIVE_ITERATED_DERIVATION_H
