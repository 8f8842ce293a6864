// The vector variant's Salsa20/8 core and BlockMix on four 128-bit lanes:
// one algorithm, one layout (see scrypt/romix_vector.h), compiled into
// several instruction-set forms. Each form is a translation unit built with
// its own target flags that includes this header and names its rotation:
//   romix_vector.cpp          SSE2, a rotation of two shifts and an XOR
//   romix_vector_avx512.cpp   AVX-512VL's single-instruction rotate
// Everything here has internal linkage (the unnamed namespace below), so
// no form's code can stand in for another's at link time: an out-of-line
// copy built for AVX-512 must never serve the SSE2 form.
#ifndef VARDHASH_SCRYPT_SALSA20_8_LANES_H
#define VARDHASH_SCRYPT_SALSA20_8_LANES_H

#include <emmintrin.h>
#if defined(__AVX512F__) && defined(__AVX512VL__)
#include <immintrin.h>
#endif

#include <cstddef>
#include <cstdint>

namespace {  // NOLINT: internal linkage per form, on purpose (see above)

// A sub-block as four lanes, element 0 first: L0 bytes 0-15 ... L3 48-63.
struct Lanes {
  __m128i l0, l1, l2, l3;
};

constexpr size_t kLaneSubBlockBytes = 64;

// rotl(v, k) per word as two shifts and an XOR: SSE2 has no rotate.
struct RotateByShifts {
  template <int k>
  static __m128i rotl(__m128i v) {
    return _mm_xor_si128(_mm_slli_epi32(v, k), _mm_srli_epi32(v, 32 - k));
  }
};

#if defined(__AVX512F__) && defined(__AVX512VL__)
// rotl(v, k) per word in one instruction (vprold), where the form is built
// for AVX-512VL.
struct RotateAvx512 {
  template <int k>
  static __m128i rotl(__m128i v) {
    return _mm_rol_epi32(v, k);
  }
};
#endif

inline __m128i load_lane(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store_lane(uint8_t* p, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

inline Lanes load_sub_block(const uint8_t* p) {
  return Lanes{load_lane(p), load_lane(p + 16), load_lane(p + 32), load_lane(p + 48)};
}

inline void store_sub_block(uint8_t* p, const Lanes& x) {
  store_lane(p, x.l0);
  store_lane(p + 16, x.l1);
  store_lane(p + 32, x.l2);
  store_lane(p + 48, x.l3);
}

inline Lanes xor_lanes(const Lanes& a, const Lanes& b) {
  return Lanes{_mm_xor_si128(a.l0, b.l0), _mm_xor_si128(a.l1, b.l1),
               _mm_xor_si128(a.l2, b.l2), _mm_xor_si128(a.l3, b.l3)};
}

// x ^= the sub-block at p, and the one at q as well when kWithMix.
template <bool kWithMix>
inline void xor_sub_block(Lanes& x, const uint8_t* p, const uint8_t* q) {
  Lanes in = load_sub_block(p);
  if constexpr (kWithMix) in = xor_lanes(in, load_sub_block(q));
  x = xor_lanes(x, in);
}

// v ^= rotl(a + b, k), per word: the one step of a quarter-round.
template <typename Rotate, int k>
inline __m128i xor_rotl_sum(__m128i v, __m128i a, __m128i b) {
  return _mm_xor_si128(v, Rotate::template rotl<k>(_mm_add_epi32(a, b)));
}

// turn(v, k): element i of the result is element (i - k) mod 4 of v.
inline __m128i turn1(__m128i v) { return _mm_shuffle_epi32(v, 0x93); }
inline __m128i turn2(__m128i v) { return _mm_shuffle_epi32(v, 0x4E); }
inline __m128i turn3(__m128i v) { return _mm_shuffle_epi32(v, 0x39); }

// salsa20_8_lanes: replaces a sub-block in the vector layout, held in
// registers, by its Salsa20/8 core.
template <typename Rotate>
inline void salsa20_8_lanes(Lanes& x) {
  __m128i l0 = x.l0, l1 = x.l1, l2 = x.l2, l3 = x.l3;
  for (int double_round = 0; double_round < 4; ++double_round) {
    // Column round: each step on all four columns. Afterwards the lanes
    // hold the rows' words (0,5,10,15) (1,6,11,12) (2,7,8,13) (3,4,9,14).
    l3 = xor_rotl_sum<Rotate, 7>(l3, l0, l1);
    l2 = xor_rotl_sum<Rotate, 9>(l2, l3, l0);
    l1 = xor_rotl_sum<Rotate, 13>(l1, l2, l3);  l3 = turn1(l3);
    l0 = xor_rotl_sum<Rotate, 18>(l0, l1, l2);  l2 = turn2(l2);  l1 = turn3(l1);
    // Row round: the same on the four rows, back to the vector layout.
    l1 = xor_rotl_sum<Rotate, 7>(l1, l0, l3);
    l2 = xor_rotl_sum<Rotate, 9>(l2, l1, l0);
    l3 = xor_rotl_sum<Rotate, 13>(l3, l2, l1);  l1 = turn1(l1);
    l0 = xor_rotl_sum<Rotate, 18>(l0, l3, l2);  l2 = turn2(l2);  l3 = turn3(l3);
  }
  // Feed-forward: the input words are added to the result.
  x = Lanes{_mm_add_epi32(x.l0, l0), _mm_add_epi32(x.l1, l1),
            _mm_add_epi32(x.l2, l2), _mm_add_epi32(x.l3, l3)};
}

// blockmix_lanes: scryptBlockMix with the XOR of the table entry fused in,
// step for step the portable BlockMix; the contract of blockmix_vector.
// Instantiated with and without mix, so the hot loop carries no test of it.
template <typename Rotate, bool kWithMix>
inline void blockmix_lanes(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  const size_t count = 2 * size_t{r};
  auto at = [](const uint8_t* block, size_t k) { return block + kLaneSubBlockBytes * k; };

  // 1. X = B_{2r-1}
  Lanes x = load_sub_block(at(in, count - 1));
  if constexpr (kWithMix) x = xor_lanes(x, load_sub_block(at(mix, count - 1)));

  // 2. for i = 0 to 2r - 1: T = X xor B_i; X = Salsa(T); Y_i = X
  // 3. B' = (Y_0, Y_2, ..., Y_{2r-2}, Y_1, Y_3, ..., Y_{2r-1}): even i land in
  //    the first half of out, odd i in the second.
  size_t half = 0;
  for (size_t i = 0; i < count; ++i) {
    xor_sub_block<kWithMix>(x, at(in, i), kWithMix ? at(mix, i) : nullptr);
    salsa20_8_lanes<Rotate>(x);
    store_sub_block(out + kLaneSubBlockBytes * (i / 2 + half), x);
    half ^= r;
  }
}

// blockmix_lanes_any: blockmix_lanes with mix optional (null: none).
template <typename Rotate>
inline void blockmix_lanes_any(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  if (mix != nullptr)
    blockmix_lanes<Rotate, true>(out, in, mix, r);
  else
    blockmix_lanes<Rotate, false>(out, in, nullptr, r);
}

// salsa20_8_lanes_chain: cores dependent cores on one state in registers,
// the floor that the form's ROMix is measured against; returns a word of
// the result so the work cannot be dropped.
template <typename Rotate>
inline uint32_t salsa20_8_lanes_chain(uint32_t cores) {
  Lanes x{_mm_set_epi32(3, 2, 1, 0), _mm_set_epi32(7, 6, 5, 4), _mm_set_epi32(11, 10, 9, 8),
          _mm_set_epi32(15, 14, 13, 12)};
  for (uint32_t i = 0; i < cores; ++i) salsa20_8_lanes<Rotate>(x);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(x.l0));
}

}  // namespace

#endif  // VARDHASH_SCRYPT_SALSA20_8_LANES_H
