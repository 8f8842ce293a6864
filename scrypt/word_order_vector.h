// The word-order step of the vector ROMix: plain integer code, built for
// every target, so that each form of the four-lane algorithm (the x86
// forms, and the browser build's WebAssembly SIMD one) converts its blocks
// with this one step. The layout itself is described in
// scrypt/romix_vector.h.
#ifndef VARDHASH_SCRYPT_WORD_ORDER_VECTOR_H
#define VARDHASH_SCRYPT_WORD_ORDER_VECTOR_H

#include <cstdint>

// word_order_vector: converts count consecutive 64-byte sub-blocks at block
// between the natural word order and the vector layout, in place, by the
// six swaps 1<->5, 2<->10, 3<->15, 4<->12, 7<->11, 9<->13. Positions 0, 6,
// 8 and 14 stay, so the ROMix index word reads the same in both layouts;
// the step is its own inverse. No alignment is needed.
void word_order_vector(uint8_t* block, uint32_t count);

#endif  // VARDHASH_SCRYPT_WORD_ORDER_VECTOR_H
