// The choice of ROMix routine for one scrypt_derive call.
#ifndef VARDHASH_SCRYPT_SELECT_ROMIX_H
#define VARDHASH_SCRYPT_SELECT_ROMIX_H

#include "scrypt/cpu_features.h"
#include "scrypt/romix.h"

// romix_for: the routine for a processor with these features: the vector
// variant when HasSSE2 is set and this build has it (x86), in the widest
// form the features allow (vector_form_for: romix_vector, or
// romix_vector_avx512 with HasAVX512VL), romix_portable otherwise. A pure
// function of its argument.
RomixRoutine romix_for(CpuFeatures features);

// select_romix: the ROMix routine for one scrypt_derive call, romix_for of
// the features that call detected. Nothing is cached: every call decides
// anew. All routines it can return give the same bytes. (Tests and
// benchmarks can replace the choice through scrypt/romix_selection_seam.h.)
RomixRoutine select_romix(CpuFeatures features);

// select_given_romix: routine, for a call whose caller chose its routine
// itself (scrypt_try_derive_using); like select_romix, it gives way to the
// seam's override and is what romix_last_selected reports.
RomixRoutine select_given_romix(RomixRoutine routine);

#endif  // VARDHASH_SCRYPT_SELECT_ROMIX_H
