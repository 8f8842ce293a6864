// SHA-256 compression on the x86 SHA extensions. This file alone is built
// with -msha -msse4.1; sha256_compress calls it only where its context's
// features hold HasSHA, so the rest of the engine still runs on any x86.
#include "scrypt/cpu_features.h"

#if VARDHASH_CPU_X86

#include <immintrin.h>

#include <cstring>

#include "scrypt/sha256_compress_forms.h"

namespace {

// The chaining value as sha256rnds2 holds it: one register with A, B, E, F
// and one with C, D, G, H, the first-named word in the highest lane.
struct RoundState {
  __m128i abef;
  __m128i cdgh;
};

inline __m128i load_vector(const void* p) {
  __m128i v;
  std::memcpy(&v, p, sizeof v);  // any alignment; compiles to movdqu
  return v;
}

inline void store_vector(void* p, __m128i v) { std::memcpy(p, &v, sizeof v); }

inline RoundState state_from_h(const uint32_t h[8]) {
  const __m128i badc = _mm_shuffle_epi32(load_vector(h), 0xb1);      // lanes B A D C
  const __m128i hgfe = _mm_shuffle_epi32(load_vector(h + 4), 0x1b);  // lanes H G F E
  return RoundState{_mm_alignr_epi8(badc, hgfe, 8),      // lanes F E B A
                    _mm_blend_epi16(hgfe, badc, 0xf0)};  // lanes H G D C
}

inline void state_to_h(const RoundState& s, uint32_t h[8]) {
  const __m128i feba = _mm_shuffle_epi32(s.abef, 0x1b);  // lanes A B E F
  const __m128i dchg = _mm_shuffle_epi32(s.cdgh, 0xb1);  // lanes G H C D
  store_vector(h, _mm_blend_epi16(feba, dchg, 0xf0));        // lanes A B C D
  store_vector(h + 4, _mm_alignr_epi8(dchg, feba, 8));       // lanes E F G H
}

// Four message words of the block, big-endian, first word in the lowest lane.
inline __m128i load_words_be(const uint8_t* p) {
  const __m128i byte_swap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
  return _mm_shuffle_epi8(load_vector(p), byte_swap);
}

// Four rounds t .. t+3 with the schedule words w = W[t .. t+3]; sha256rnds2
// runs two rounds on the low two lanes of its third operand.
inline void four_rounds(RoundState& s, __m128i w, int t) {
  const __m128i wk = _mm_add_epi32(w, load_vector(kSha256RoundConstants + t));
  s.cdgh = _mm_sha256rnds2_epu32(s.cdgh, s.abef, wk);
  s.abef = _mm_sha256rnds2_epu32(s.abef, s.cdgh, _mm_shuffle_epi32(wk, 0x0e));
}

// W[t .. t+3] from the four vectors before it (FIPS 180-4 section 6.2.2):
// sha256msg1 adds σ0(W[t-15 .. t-12]) to W[t-16 .. t-13], the alignr
// supplies W[t-7 .. t-4], and sha256msg2 adds the σ1 terms, the later two
// of which depend on the words it is computing.
inline __m128i next_words(__m128i w16, __m128i w12, __m128i w8, __m128i w4) {
  const __m128i partial = _mm_add_epi32(_mm_sha256msg1_epu32(w16, w12), _mm_alignr_epi8(w4, w8, 4));
  return _mm_sha256msg2_epu32(partial, w4);
}

inline void compress_block(RoundState& s, const uint8_t* block) {
  const RoundState start = s;
  __m128i w0 = load_words_be(block);
  __m128i w1 = load_words_be(block + 16);
  __m128i w2 = load_words_be(block + 32);
  __m128i w3 = load_words_be(block + 48);
  four_rounds(s, w0, 0);
  four_rounds(s, w1, 4);
  four_rounds(s, w2, 8);
  four_rounds(s, w3, 12);
  // The four vectors rotate roles: each new one replaces the oldest.
  for (int t = 16; t < 64; t += 16) {
    w0 = next_words(w0, w1, w2, w3);
    four_rounds(s, w0, t);
    w1 = next_words(w1, w2, w3, w0);
    four_rounds(s, w1, t + 4);
    w2 = next_words(w2, w3, w0, w1);
    four_rounds(s, w2, t + 8);
    w3 = next_words(w3, w0, w1, w2);
    four_rounds(s, w3, t + 12);
  }
  s.abef = _mm_add_epi32(s.abef, start.abef);
  s.cdgh = _mm_add_epi32(s.cdgh, start.cdgh);
}

}  // namespace

void sha256_compress_shani(Sha256State* st, const uint8_t* blocks, uint32_t n) {
  if (n == 0) return;
  // h is moved into the rounds' layout once per call and back once.
  RoundState s = state_from_h(st->h);
  for (uint32_t i = 0; i < n; ++i, blocks += 64) compress_block(s, blocks);
  state_to_h(s, st->h);
  st->bit_count += 512 * uint64_t{n};
}

#endif  // VARDHASH_CPU_X86
