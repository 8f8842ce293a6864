#ifndef VARDHASH_DERIVE_ITERATED_DERIVATION_H
#define VARDHASH_DERIVE_ITERATED_DERIVATION_H

// RunDerivation: writes the parameter lines, runs the chained scrypt loop
// over the parsed settings and writes the output key, the run count and
// the elapsed time. Leaves the Flags byte of the settings unchanged.
void RunDerivation();

#endif  // VARDHASH_DERIVE_ITERATED_DERIVATION_H
