// The library's ROMix routine. The program keeps its fixed rule (the
// vector form wherever the processor has SSE2); the library instead runs
// whichever of the routines this processor can run is the faster here, at
// its own block size. The two differ widely by processor: on AMD's Zen 5
// the portable form takes about two thirds of the vector form's time
// (docs/performance.md). The choice is made once a process, at first use
// beside the self-test (lib/first_use.h), so every call of the process
// runs the same routine; every routine gives the same bytes.
#ifndef VARDHASH_LIB_ROMIX_CHOICE_H
#define VARDHASH_LIB_ROMIX_CHOICE_H

#include <cstdint>

#include "scrypt/romix.h"
#include "scrypt/scrypt.h"

// fastest_romix_here: of romix_routines_here (scrypt/romix_selection_seam.h),
// the routine with the least processor time of one ROMix at the chain's
// block size over a short table, the routines taking turns so that other
// work on the machine slows each alike. Takes a few tens of milliseconds. Null when
// the memory for the measurement cannot be had: like a self-test without
// memory, that is no choice, and the next first use measures again.
RomixRoutine fastest_romix_here();

// set_library_romix: from now on library_scrypt runs routine. Called by
// the first-use gate alone, before any derivation can start.
void set_library_romix(RomixRoutine routine);

// library_romix: the routine set_library_romix set; null before.
RomixRoutine library_romix();

// library_scrypt: the engine as the library's chain calls it:
// scrypt_try_derive over the routine set_library_romix set (the program's
// rule until then).
ScryptStatus library_scrypt(const uint8_t* password, uint32_t password_len,
                            const uint8_t* salt, uint32_t salt_len, uint32_t N, uint32_t r,
                            uint32_t p, uint8_t* out, uint32_t out_len);

#endif  // VARDHASH_LIB_ROMIX_CHOICE_H
