#include "scrypt/sha256.h"

#include <bit>
#include <cstring>

#include "scrypt/endian.h"
#include "scrypt/sha256_compress_forms.h"

namespace {

// FIPS 180-4 section 5.3.3: the initial hash value H(0).
constexpr uint32_t kInitialHash[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372,
                                      0xa54ff53a, 0x510e527f, 0x9b05688c,
                                      0x1f83d9ab, 0x5be0cd19};

// The functions of FIPS 180-4 section 4.1.2. Ch and Maj are written in
// forms with one operation fewer; both equal the standard's.
inline uint32_t big_sigma0(uint32_t x) {
  return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22);
}
inline uint32_t big_sigma1(uint32_t x) {
  return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25);
}
inline uint32_t small_sigma0(uint32_t x) {
  return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3);
}
inline uint32_t small_sigma1(uint32_t x) {
  return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10);
}
inline uint32_t choose(uint32_t e, uint32_t f, uint32_t g) {
  return ((f ^ g) & e) ^ g;
}
inline uint32_t majority(uint32_t a, uint32_t b, uint32_t c) {
  return ((a | b) & c) | (a & b);
}

// The message schedule W0..W63 of one block (FIPS 180-4 section 6.2.2).
inline void expand_schedule(uint32_t w[64], const uint8_t* block) {
  for (int t = 0; t < 16; ++t) w[t] = load32_be(block + 4 * t);
  for (int t = 16; t < 64; ++t)
    w[t] = small_sigma1(w[t - 2]) + w[t - 7] + small_sigma0(w[t - 15]) + w[t - 16];
}

}  // namespace

void sha256_init(Sha256State* st, CpuFeatures cpu) {
  std::memcpy(st->h, kInitialHash, sizeof st->h);
  st->bit_count = 0;
  st->buffer_len = 0;
  st->cpu = cpu;
}

void sha256_compress_portable(Sha256State* st, const uint8_t* blocks, uint32_t n) {
  // The working variables are loaded once per call; after each block they
  // equal h again and carry on into the next one.
  uint32_t v[8];
  std::memcpy(v, st->h, sizeof v);
  uint32_t w[64];
  for (; n > 0; --n, blocks += 64) {
    expand_schedule(w, blocks);
    for (int t = 0; t < 64; ++t) {
      const uint32_t t1 = v[7] + big_sigma1(v[4]) + choose(v[4], v[5], v[6]) +
                          kSha256RoundConstants[t] + w[t];
      const uint32_t t2 = big_sigma0(v[0]) + majority(v[0], v[1], v[2]);
      v[7] = v[6];
      v[6] = v[5];
      v[5] = v[4];
      v[4] = v[3] + t1;
      v[3] = v[2];
      v[2] = v[1];
      v[1] = v[0];
      v[0] = t1 + t2;
    }
    for (int i = 0; i < 8; ++i) st->h[i] = v[i] += st->h[i];
    st->bit_count += 512;
  }
}

Sha256CompressRoutine sha256_compress_for(CpuFeatures features) {
  if constexpr (VARDHASH_CPU_X86) {
    if ((features & HasSHA) != 0) return sha256_compress_shani;
  }
  return sha256_compress_portable;
}

void sha256_compress(Sha256State* st, const uint8_t* blocks, uint32_t n) {
  // The features were detected once by whoever set up the context; choosing
  // from them is a bit test and a direct call, cheap enough for every block.
  sha256_compress_for(st->cpu)(st, blocks, n);
}

void sha256_update(Sha256State* st, const uint8_t* data, uint32_t len) {
  if (len == 0) return;  // data may then be null, which memcpy must not see
  if (st->buffer_len > 0) {
    const uint32_t room = 64 - st->buffer_len;
    const uint32_t k = len < room ? len : room;
    std::memcpy(st->buffer + st->buffer_len, data, k);
    st->buffer_len += k;
    if (st->buffer_len < 64) return;
    data += k;
    len -= k;
    sha256_compress(st, st->buffer, 1);
  }
  st->buffer_len = len % 64;
  sha256_compress(st, data, len / 64);
  data += len - st->buffer_len;
  std::memcpy(st->buffer, data, st->buffer_len);
}

void sha256_finish(Sha256State* st, uint8_t digest[32]) {
  // The length is taken before padding: the padding blocks advance
  // bit_count too, but they are not message.
  const uint64_t message_bits = st->bit_count + 8u * uint64_t{st->buffer_len};
  uint32_t pos = st->buffer_len;
  st->buffer[pos++] = 0x80;
  if (pos > 56) {
    std::memset(st->buffer + pos, 0, 64 - pos);
    sha256_compress(st, st->buffer, 1);
    pos = 0;
  }
  std::memset(st->buffer + pos, 0, 56 - pos);
  store64_be(st->buffer + 56, message_bits);
  sha256_compress(st, st->buffer, 1);
  for (int i = 0; i < 8; ++i) store32_be(digest + 4 * i, st->h[i]);
}

void sha256_digest(uint8_t digest[32], const uint8_t* data, uint32_t len, CpuFeatures cpu) {
  Sha256State st;
  sha256_init(&st, cpu);
  sha256_update(&st, data, len);
  sha256_finish(&st, digest);
}
