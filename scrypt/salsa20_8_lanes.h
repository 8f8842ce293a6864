// The vector variant's Salsa20/8 core and BlockMix on four 128-bit lanes:
// one algorithm, one layout (see scrypt/romix_vector.h), compiled into
// several instruction-set forms. Each form is a translation unit built with
// its own target flags that includes this header and names its rotation:
//   romix_vector.cpp          SSE2, a rotation of two shifts and an XOR
//   romix_vector_avx512.cpp   AVX-512VL's single-instruction rotate
// The BlockMix loop itself is blockmix_loop of scrypt/romix_loop.h over a
// LaneState. Everything here has internal linkage (the unnamed namespace below), so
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

// LaneState: the running Salsa20/8 state of the vector BlockMix, one
// sub-block in the vector layout as four lanes, kept in registers across
// all 2r sub-blocks; the State of blockmix_loop (scrypt/romix_loop.h).
// Sub-blocks are read and written with aligned 128-bit moves.
template <typename Rotate>
class LaneState {
 public:
  // x ^= the sub-block at p, and the one at q as well when kWithMix.
  template <bool kWithMix>
  void xor_sub_block(const uint8_t* p, const uint8_t* q) {
    Lanes in = load_sub_block(p);
    if constexpr (kWithMix) {
      const Lanes mix = load_sub_block(q);
      in = Lanes{_mm_xor_si128(in.l0, mix.l0), _mm_xor_si128(in.l1, mix.l1),
                 _mm_xor_si128(in.l2, mix.l2), _mm_xor_si128(in.l3, mix.l3)};
    }
    x_ = Lanes{_mm_xor_si128(x_.l0, in.l0), _mm_xor_si128(x_.l1, in.l1),
               _mm_xor_si128(x_.l2, in.l2), _mm_xor_si128(x_.l3, in.l3)};
  }
  template <bool kWithMix>
  void xor_salsa20_8_store(const uint8_t* p, const uint8_t* q, uint8_t* y) {
    xor_sub_block<kWithMix>(p, q);
    salsa20_8_lanes<Rotate>(x_);
    store_sub_block(y, x_);
  }

 private:
  Lanes x_{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
};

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
