// The one type of a ROMix routine: the portable and the vector variant both
// have it, and scrypt_derive calls whichever select_romix returns through it.
#ifndef VARDHASH_SCRYPT_ROMIX_H
#define VARDHASH_SCRYPT_ROMIX_H

#include <cstdint>

// RomixRoutine(B, Y, V, N, r): replaces the scrypt block B (128·r bytes,
// words little-endian in RFC 7914's order on entry and on return) by
// scryptROMix(B) with cost N and block size r. Y is one scratch block and V
// a table of N blocks; both are left holding intermediate values. B, Y and
// V are 64-byte aligned and do not overlap. The caller guarantees N >= 1
// and r >= 1, and that N·128·r fits in the address space; for an RFC 7914
// result N must also be a power of two (other N are mixed with the mask
// N - 1, which keeps every table index below N).
using RomixRoutine = void (*)(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N,
                              uint32_t r);

#endif  // VARDHASH_SCRYPT_ROMIX_H
