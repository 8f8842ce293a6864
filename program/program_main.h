#ifndef VARDHASH_PROGRAM_PROGRAM_MAIN_H
#define VARDHASH_PROGRAM_PROGRAM_MAIN_H

#include "core/chain.h"

// ProgramMain: the whole program as one fixed sequence; ends the process
// itself with exit code 0 or 1 and never returns.
[[noreturn]] void ProgramMain();

// The same sequence over the given engine: the self-test checks it and the
// derivation runs on it.
[[noreturn]] void ProgramMainWith(ScryptFunction derive);

#endif  // VARDHASH_PROGRAM_PROGRAM_MAIN_H
