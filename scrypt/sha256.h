// SHA-256 (FIPS 180-4): a streaming context, a block compressor and a
// one-shot digest. The engine's HMAC and PBKDF2 are built on it.
#ifndef VARDHASH_SCRYPT_SHA256_H
#define VARDHASH_SCRYPT_SHA256_H

#include <cstdint>

#include "scrypt/cpu_features.h"

// Sha256State: one hash computation in progress. A plain value without
// pointers: a byte-for-byte copy is an independent context that continues
// from the same point (HMAC keys a context once and copies it per use).
//
// Between calls: buffer_len < 64; the bytes absorbed since sha256_init are
// bit_count / 8 + buffer_len; only buffer[0 .. buffer_len) holds message.
struct Sha256State {
  uint32_t h[8];        // chaining value H0..H7, native integers
  uint64_t bit_count;   // 512 for every block compressed so far
  uint32_t buffer_len;  // bytes waiting in buffer
  uint8_t buffer[64];   // the partial block; also the padding work area
  CpuFeatures cpu;      // the processor's features: they choose the compression form
};

// sha256_init: sets h to the initial hash value and both counts to 0, and
// keeps cpu, the features its caller detected, for sha256_compress to choose
// its form by (sha256_compress_for). buffer is not cleared.
void sha256_init(Sha256State* st, CpuFeatures cpu);

// sha256_update: absorbs len bytes at data (len 0 changes nothing). Whole
// blocks are compressed straight from data, which needs no alignment.
void sha256_update(Sha256State* st, const uint8_t* data, uint32_t len);

// sha256_compress: runs the compression function over n consecutive whole
// 64-byte blocks at blocks (n = 0 does nothing), adding 512 to bit_count
// per block, in the form that st->cpu chooses. Serves sha256_update and
// sha256_finish.
void sha256_compress(Sha256State* st, const uint8_t* blocks, uint32_t n);

// sha256_finish: pads, compresses the last one or two blocks and writes the
// 32-byte digest. The context is spent afterwards: init it before reuse.
// Wipes nothing; callers with secrets wipe the context themselves.
void sha256_finish(Sha256State* st, uint8_t digest[32]);

// sha256_digest: the 32-byte digest of len bytes at data, on a context of
// its own initialised with cpu. digest may overlap data only if data is no
// longer needed: it is written after data has been absorbed.
void sha256_digest(uint8_t digest[32], const uint8_t* data, uint32_t len, CpuFeatures cpu);

#endif  // VARDHASH_SCRYPT_SHA256_H
