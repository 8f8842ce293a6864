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

inline __m128i load_lane(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store_lane(uint8_t* p, __m128i v) {
  _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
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

// The running Salsa20/8 state of the vector BlockMix: one sub-block in the
// vector layout as four lanes, kept in registers across all 2r sub-blocks.
// Sub-blocks are read and written with aligned 128-bit moves.
class LaneState {
 public:
  // x ^= the sub-block at p, and the one at q as well when q is given.
  template <bool kWithMix>
  void xor_sub_block(const uint8_t* p, const uint8_t* q) {
    __m128i in0 = load_lane(p), in1 = load_lane(p + 16);
    __m128i in2 = load_lane(p + 32), in3 = load_lane(p + 48);
    if constexpr (kWithMix) {
      in0 = _mm_xor_si128(in0, load_lane(q));
      in1 = _mm_xor_si128(in1, load_lane(q + 16));
      in2 = _mm_xor_si128(in2, load_lane(q + 32));
      in3 = _mm_xor_si128(in3, load_lane(q + 48));
    }
    l0_ = _mm_xor_si128(l0_, in0);
    l1_ = _mm_xor_si128(l1_, in1);
    l2_ = _mm_xor_si128(l2_, in2);
    l3_ = _mm_xor_si128(l3_, in3);
  }

  // The Salsa20/8 core, each step on all four columns or rows at once.
  void salsa20_8() {
    __m128i l0 = l0_, l1 = l1_, l2 = l2_, l3 = l3_;
    for (int double_round = 0; double_round < 4; ++double_round) {
      // Column round. Afterwards the lanes hold the rows' words
      // (0,5,10,15) (1,6,11,12) (2,7,8,13) (3,4,9,14).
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
    l0_ = _mm_add_epi32(l0_, l0);
    l1_ = _mm_add_epi32(l1_, l1);
    l2_ = _mm_add_epi32(l2_, l2);
    l3_ = _mm_add_epi32(l3_, l3);
  }

  void store(uint8_t* p) const {
    store_lane(p, l0_);
    store_lane(p + 16, l1_);
    store_lane(p + 32, l2_);
    store_lane(p + 48, l3_);
  }

 private:
  __m128i l0_ = _mm_setzero_si128(), l1_ = _mm_setzero_si128();
  __m128i l2_ = _mm_setzero_si128(), l3_ = _mm_setzero_si128();
};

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
  blockmix_with_state<LaneState>(out, in, mix, r);
}

void romix_vector(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_vector>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_vector), RomixRoutine>);

#endif  // VARDHASH_CPU_X86
