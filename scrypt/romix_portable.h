// The portable ROMix variant: plain 32-bit integer arithmetic, any
// processor, any byte order. Blocks hold RFC 7914's natural word order.
#ifndef VARDHASH_SCRYPT_ROMIX_PORTABLE_H
#define VARDHASH_SCRYPT_ROMIX_PORTABLE_H

#include <cstdint>

// blockmix_portable: writes scryptBlockMix(in XOR mix) (RFC 7914 section 4)
// to out, or scryptBlockMix(in) when mix is null. in, mix and out are
// scrypt blocks of 128·r bytes, r >= 1; no alignment is needed. out must not
// overlap in or mix (sub-blocks of out are written while later sub-blocks
// of in and mix are still to be read); in and mix may be the same block.
void blockmix_portable(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                       uint32_t r);

// word_order_portable: the portable variant's word-order step over count
// sub-blocks: blocks already hold the natural order, so it changes nothing.
void word_order_portable(uint8_t* block, uint32_t count);

// romix_portable: a RomixRoutine (see scrypt/romix.h for the contract).
void romix_portable(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r);

#endif  // VARDHASH_SCRYPT_ROMIX_PORTABLE_H
