// The vector ROMix: the shared ROMix loop with the vector layout's
// word-order step and a BlockMix whose Salsa20/8 core runs on four SSE2
// lanes. This is the one file built with SSE2 enabled (-msse2 on 32-bit
// x86) and the only one that includes <emmintrin.h>; nothing here runs
// unless select_romix saw HasSSE2.
#include "scrypt/romix_vector.h"

#if VARDHASH_CPU_X86

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"

namespace {

constexpr size_t kSubBlockBytes = 64;

// One sub-block as four lanes; a lane is element 0 first.
struct Lanes {
  __m128i l0, l1, l2, l3;
};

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

// x ^= the sub-block at p, and the one at q as well when q is given.
template <bool kWithMix>
inline void xor_sub_block(Lanes& x, const uint8_t* p, const uint8_t* q) {
  Lanes in = load_sub_block(p);
  if constexpr (kWithMix) {
    const Lanes mix = load_sub_block(q);
    in = Lanes{_mm_xor_si128(in.l0, mix.l0), _mm_xor_si128(in.l1, mix.l1),
               _mm_xor_si128(in.l2, mix.l2), _mm_xor_si128(in.l3, mix.l3)};
  }
  x = Lanes{_mm_xor_si128(x.l0, in.l0), _mm_xor_si128(x.l1, in.l1),
            _mm_xor_si128(x.l2, in.l2), _mm_xor_si128(x.l3, in.l3)};
}

// v ^= rotl(a + b, k), per word: the one step of a quarter-round.
template <int k>
inline __m128i xor_rotl_sum(__m128i v, __m128i a, __m128i b) {
  const __m128i sum = _mm_add_epi32(a, b);
  return _mm_xor_si128(v, _mm_xor_si128(_mm_slli_epi32(sum, k), _mm_srli_epi32(sum, 32 - k)));
}

// turn(v, k): element i of the result is element (i - k) mod 4 of v.
inline __m128i turn1(__m128i v) { return _mm_shuffle_epi32(v, 0x93); }
inline __m128i turn2(__m128i v) { return _mm_shuffle_epi32(v, 0x4E); }
inline __m128i turn3(__m128i v) { return _mm_shuffle_epi32(v, 0x39); }

// The Salsa20/8 core on a sub-block in the vector layout, in registers.
inline void salsa20_8_lanes(Lanes& x) {
  __m128i l0 = x.l0, l1 = x.l1, l2 = x.l2, l3 = x.l3;
  for (int double_round = 0; double_round < 4; ++double_round) {
    // Column round: each step on all four columns. Afterwards the lanes
    // hold the rows' words (0,5,10,15) (1,6,11,12) (2,7,8,13) (3,4,9,14).
    l3 = xor_rotl_sum<7>(l3, l0, l1);
    l2 = xor_rotl_sum<9>(l2, l3, l0);
    l1 = xor_rotl_sum<13>(l1, l2, l3);  l3 = turn1(l3);
    l0 = xor_rotl_sum<18>(l0, l1, l2);  l2 = turn2(l2);  l1 = turn3(l1);
    // Row round: the same on the four rows, back to the vector layout.
    l1 = xor_rotl_sum<7>(l1, l0, l3);
    l2 = xor_rotl_sum<9>(l2, l1, l0);
    l3 = xor_rotl_sum<13>(l3, l2, l1);  l1 = turn1(l1);
    l0 = xor_rotl_sum<18>(l0, l3, l2);  l2 = turn2(l2);  l3 = turn3(l3);
  }
  // Feed-forward: the input words are added to the result.
  x = Lanes{_mm_add_epi32(x.l0, l0), _mm_add_epi32(x.l1, l1),
            _mm_add_epi32(x.l2, l2), _mm_add_epi32(x.l3, l3)};
}

// scryptBlockMix with the XOR of the table entry fused in, step for step
// the portable BlockMix. Instantiated with and without mix, so the hot loop
// carries no test of it.
template <bool kWithMix>
inline void blockmix(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                     uint32_t r) {
  const size_t count = 2 * size_t{r};
  auto at = [](const uint8_t* block, size_t k) { return block + kSubBlockBytes * k; };

  // 1. X = B_{2r-1}
  Lanes x{_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
          _mm_setzero_si128()};
  xor_sub_block<kWithMix>(x, at(in, count - 1), kWithMix ? at(mix, count - 1) : nullptr);

  // 2. for i = 0 to 2r - 1: T = X xor B_i; X = Salsa(T); Y_i = X
  // 3. B' = (Y_0, Y_2, ..., Y_{2r-2}, Y_1, Y_3, ..., Y_{2r-1}): even i land in
  //    the first half of out, odd i in the second.
  size_t half = 0;
  for (size_t i = 0; i < count; ++i) {
    xor_sub_block<kWithMix>(x, at(in, i), kWithMix ? at(mix, i) : nullptr);
    salsa20_8_lanes(x);
    store_sub_block(out + kSubBlockBytes * (i / 2 + half), x);
    half ^= r;
  }
}

// The six word swaps that turn the natural order into the vector layout.
constexpr size_t kSwaps[6][2] = {{1, 5}, {2, 10}, {3, 15}, {4, 12}, {7, 11}, {9, 13}};

}  // namespace

void word_order_vector(uint8_t* block, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t* const sub_block = block + kSubBlockBytes * k;
    for (const auto& swap : kSwaps) {
      uint8_t a[4], b[4];
      std::memcpy(a, sub_block + 4 * swap[0], 4);
      std::memcpy(b, sub_block + 4 * swap[1], 4);
      std::memcpy(sub_block + 4 * swap[0], b, 4);
      std::memcpy(sub_block + 4 * swap[1], a, 4);
    }
  }
}

void blockmix_vector(uint8_t* out, const uint8_t* in, const uint8_t* mix,
                     uint32_t r) {
  if (mix != nullptr)
    blockmix<true>(out, in, mix, r);
  else
    blockmix<false>(out, in, nullptr, r);
}

void romix_vector(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_vector>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_vector), RomixRoutine>);

#endif  // VARDHASH_CPU_X86
