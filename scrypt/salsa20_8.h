// The Salsa20/8 core (RFC 7914 section 3): the hash function under
// scryptBlockMix. Vocabulary of the engine: a "Salsa20 block" or sub-block
// is 64 bytes, 16 words stored little-endian; an "scrypt block" is 2r of
// them, 128·r bytes.
#ifndef VARDHASH_SCRYPT_SALSA20_8_H
#define VARDHASH_SCRYPT_SALSA20_8_H

#include <bit>
#include <cstdint>

// salsa20_8: replaces the 16 words of state (native integers, in RFC 7914's
// natural order) by their Salsa20/8 core. Inline because it is the hot core
// of the portable ROMix: all 16 words live in locals for the eight rounds,
// and memory is touched only to load the input and to store the sums.
inline void salsa20_8(uint32_t state[16]) {
  uint32_t x0 = state[0], x1 = state[1], x2 = state[2], x3 = state[3];
  uint32_t x4 = state[4], x5 = state[5], x6 = state[6], x7 = state[7];
  uint32_t x8 = state[8], x9 = state[9], x10 = state[10], x11 = state[11];
  uint32_t x12 = state[12], x13 = state[13], x14 = state[14], x15 = state[15];
  for (int double_round = 0; double_round < 4; ++double_round) {
    // Column round: the quarter-rounds of the four columns of the 4x4 matrix.
    x4 ^= std::rotl(x0 + x12, 7);   x8 ^= std::rotl(x4 + x0, 9);
    x12 ^= std::rotl(x8 + x4, 13);  x0 ^= std::rotl(x12 + x8, 18);
    x9 ^= std::rotl(x5 + x1, 7);    x13 ^= std::rotl(x9 + x5, 9);
    x1 ^= std::rotl(x13 + x9, 13);  x5 ^= std::rotl(x1 + x13, 18);
    x14 ^= std::rotl(x10 + x6, 7);  x2 ^= std::rotl(x14 + x10, 9);
    x6 ^= std::rotl(x2 + x14, 13);  x10 ^= std::rotl(x6 + x2, 18);
    x3 ^= std::rotl(x15 + x11, 7);  x7 ^= std::rotl(x3 + x15, 9);
    x11 ^= std::rotl(x7 + x3, 13);  x15 ^= std::rotl(x11 + x7, 18);
    // Row round: the same on the four rows.
    x1 ^= std::rotl(x0 + x3, 7);    x2 ^= std::rotl(x1 + x0, 9);
    x3 ^= std::rotl(x2 + x1, 13);   x0 ^= std::rotl(x3 + x2, 18);
    x6 ^= std::rotl(x5 + x4, 7);    x7 ^= std::rotl(x6 + x5, 9);
    x4 ^= std::rotl(x7 + x6, 13);   x5 ^= std::rotl(x4 + x7, 18);
    x11 ^= std::rotl(x10 + x9, 7);  x8 ^= std::rotl(x11 + x10, 9);
    x9 ^= std::rotl(x8 + x11, 13);  x10 ^= std::rotl(x9 + x8, 18);
    x12 ^= std::rotl(x15 + x14, 7); x13 ^= std::rotl(x12 + x15, 9);
    x14 ^= std::rotl(x13 + x12, 13); x15 ^= std::rotl(x14 + x13, 18);
  }
  // Feed-forward: the input words are added to the result.
  state[0] += x0;   state[1] += x1;   state[2] += x2;   state[3] += x3;
  state[4] += x4;   state[5] += x5;   state[6] += x6;   state[7] += x7;
  state[8] += x8;   state[9] += x9;   state[10] += x10; state[11] += x11;
  state[12] += x12; state[13] += x13; state[14] += x14; state[15] += x15;
}

#endif  // VARDHASH_SCRYPT_SALSA20_8_H
