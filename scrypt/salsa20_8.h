// The Salsa20/8 core (RFC 7914 section 3): the hash function under
// scryptBlockMix. Vocabulary of the engine: a "Salsa20 block" or sub-block
// is 64 bytes, 16 words stored little-endian; an "scrypt block" is 2r of
// them, 128·r bytes.
#ifndef VARDHASH_SCRYPT_SALSA20_8_H
#define VARDHASH_SCRYPT_SALSA20_8_H

#include <bit>
#include <cstdint>

#include "scrypt/endian.h"

// The core is large enough that compilers keep it out of line, and the
// call then costs the portable ROMix on every core: the callee saves
// registers and the state cannot stay in them. Where the compiler allows,
// it is forced inline.
#if defined(__GNUC__)
#define VARDHASH_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VARDHASH_ALWAYS_INLINE inline
#endif

// VARDHASH_QUARTER_ROUND_DONE(a, b, c, d): in WebAssembly, marks the end of
// a quarter-round: its four words leave an empty assembly statement as if
// changed, so the compiler emits each quarter-round whole, one after the
// other, instead of interleaving them. The browser's compiler keeps that
// order and allocates registers in it, and it has fewer than the 16 words
// of state: one quarter-round at a time needs the fewest of them in flight,
// and the spills that are left cost fewer instructions (2 to 3% less time a
// ROMix in Chromium, web/tests/speed.js). The processor still overlaps the
// independent quarter-rounds itself. Native compilers schedule for the
// processor, so there it is nothing.
#if defined(__wasm__)
#define VARDHASH_QUARTER_ROUND_DONE(a, b, c, d) __asm__("" : "+r"(a), "+r"(b), "+r"(c), "+r"(d))
#else
#define VARDHASH_QUARTER_ROUND_DONE(a, b, c, d) static_cast<void>(0)
#endif

// Internal linkage, like the helpers of scrypt/endian.h that it uses.
namespace {  // NOLINT: internal linkage per file, on purpose

// salsa20_8_xor: XORs the sub-block at in (and the one at mix as well, when
// kWithMix) into the 16 words of state, then replaces state by the
// Salsa20/8 core of the result, and writes it to the sub-block at out as
// well when kWithOutput. state holds native integers in RFC 7914's
// natural order; in, mix and out are 64-byte sub-blocks of little-endian
// words, no alignment needed; in and mix may be the same, out must not
// overlap them. With kWithInput false, in and mix are not read, and with
// kWithOutput false out is not written: both false is the plain core.
//
// This is the whole inner step of the portable BlockMix in one function on
// purpose: the XOR lands straight in the 16 locals that the eight rounds
// work on, state (the feed-forward input, which must outlive the rounds)
// is written once and read once, and each sum leaves for out while it is
// in a register. With the XOR or the store as a separate pass over state,
// the compiler cannot carry the words through memory, and every core pays
// for the round trip. The two sub-blocks are XORed together first, so the
// running state, the end of the previous core's chain, waits for one XOR
// instead of two.
template <bool kWithInput, bool kWithMix, bool kWithOutput>
VARDHASH_ALWAYS_INLINE void salsa20_8_xor(uint32_t state[16], const uint8_t* in, const uint8_t* mix,
                                          uint8_t* out) {
  auto input = [&](int k) {
    if constexpr (kWithInput && kWithMix) return state[k] ^ (load32_le(in + 4 * k) ^ load32_le(mix + 4 * k));
    if constexpr (kWithInput && !kWithMix) return state[k] ^ load32_le(in + 4 * k);
    return state[k];
  };
  uint32_t x0 = input(0), x1 = input(1), x2 = input(2), x3 = input(3);
  uint32_t x4 = input(4), x5 = input(5), x6 = input(6), x7 = input(7);
  uint32_t x8 = input(8), x9 = input(9), x10 = input(10), x11 = input(11);
  uint32_t x12 = input(12), x13 = input(13), x14 = input(14), x15 = input(15);
  if constexpr (kWithInput) {
    state[0] = x0;   state[1] = x1;   state[2] = x2;   state[3] = x3;
    state[4] = x4;   state[5] = x5;   state[6] = x6;   state[7] = x7;
    state[8] = x8;   state[9] = x9;   state[10] = x10; state[11] = x11;
    state[12] = x12; state[13] = x13; state[14] = x14; state[15] = x15;
  }
  // The eight rounds as one straight run of code: unrolled, the compiler
  // allocates registers across all of them instead of around a loop. Its
  // file is built at -O2 (see scrypt/CMakeLists.txt), where GCC would not
  // unroll this loop by itself. bench/compare_scrypt times the portable
  // ROMix against its floor, the measure for any change here.
#if defined(__GNUC__)
#pragma GCC unroll 4
#endif
  for (int double_round = 0; double_round < 4; ++double_round) {
    // Column round: the quarter-rounds of the four columns of the 4x4 matrix.
    x4 ^= std::rotl(x0 + x12, 7);   x8 ^= std::rotl(x4 + x0, 9);
    x12 ^= std::rotl(x8 + x4, 13);  x0 ^= std::rotl(x12 + x8, 18);
    VARDHASH_QUARTER_ROUND_DONE(x0, x4, x8, x12);
    x9 ^= std::rotl(x5 + x1, 7);    x13 ^= std::rotl(x9 + x5, 9);
    x1 ^= std::rotl(x13 + x9, 13);  x5 ^= std::rotl(x1 + x13, 18);
    VARDHASH_QUARTER_ROUND_DONE(x1, x5, x9, x13);
    x14 ^= std::rotl(x10 + x6, 7);  x2 ^= std::rotl(x14 + x10, 9);
    x6 ^= std::rotl(x2 + x14, 13);  x10 ^= std::rotl(x6 + x2, 18);
    VARDHASH_QUARTER_ROUND_DONE(x2, x6, x10, x14);
    x3 ^= std::rotl(x15 + x11, 7);  x7 ^= std::rotl(x3 + x15, 9);
    x11 ^= std::rotl(x7 + x3, 13);  x15 ^= std::rotl(x11 + x7, 18);
    VARDHASH_QUARTER_ROUND_DONE(x3, x7, x11, x15);
    // Row round: the same on the four rows.
    x1 ^= std::rotl(x0 + x3, 7);    x2 ^= std::rotl(x1 + x0, 9);
    x3 ^= std::rotl(x2 + x1, 13);   x0 ^= std::rotl(x3 + x2, 18);
    VARDHASH_QUARTER_ROUND_DONE(x0, x1, x2, x3);
    x6 ^= std::rotl(x5 + x4, 7);    x7 ^= std::rotl(x6 + x5, 9);
    x4 ^= std::rotl(x7 + x6, 13);   x5 ^= std::rotl(x4 + x7, 18);
    VARDHASH_QUARTER_ROUND_DONE(x4, x5, x6, x7);
    x11 ^= std::rotl(x10 + x9, 7);  x8 ^= std::rotl(x11 + x10, 9);
    x9 ^= std::rotl(x8 + x11, 13);  x10 ^= std::rotl(x9 + x8, 18);
    VARDHASH_QUARTER_ROUND_DONE(x8, x9, x10, x11);
    x12 ^= std::rotl(x15 + x14, 7); x13 ^= std::rotl(x12 + x15, 9);
    x14 ^= std::rotl(x13 + x12, 13); x15 ^= std::rotl(x14 + x13, 18);
    VARDHASH_QUARTER_ROUND_DONE(x12, x13, x14, x15);
  }
  // Feed-forward: the input words are added to the result, and each sum
  // goes out at once.
  auto feed_forward = [&](int k, uint32_t word) {
    state[k] += word;
    if constexpr (kWithOutput) store32_le(out + 4 * k, state[k]);
  };
  feed_forward(0, x0);   feed_forward(1, x1);   feed_forward(2, x2);   feed_forward(3, x3);
  feed_forward(4, x4);   feed_forward(5, x5);   feed_forward(6, x6);   feed_forward(7, x7);
  feed_forward(8, x8);   feed_forward(9, x9);   feed_forward(10, x10); feed_forward(11, x11);
  feed_forward(12, x12); feed_forward(13, x13); feed_forward(14, x14); feed_forward(15, x15);
}

// salsa20_8: replaces the 16 words of state (native integers, in RFC 7914's
// natural order) by their Salsa20/8 core. All 16 words live in locals for
// the eight rounds; memory is touched only to load the input and to store
// the sums.
inline void salsa20_8(uint32_t state[16]) {
  salsa20_8_xor<false, false, false>(state, nullptr, nullptr, nullptr);
}

}  // namespace

#endif  // VARDHASH_SCRYPT_SALSA20_8_H
