// HMAC-SHA256 (RFC 2104 over the engine's SHA-256).
#ifndef VARDHASH_SCRYPT_HMAC_SHA256_H
#define VARDHASH_SCRYPT_HMAC_SHA256_H

#include <cstdint>

#include "scrypt/cpu_features.h"
#include "scrypt/sha256.h"

// HmacSha256State: a keyed MAC computation. Like Sha256State a plain value:
// a copy of a keyed state is an independent state, which PBKDF2 relies on to
// key once and copy per MAC.
struct HmacSha256State {
  Sha256State inner;  // absorbed the block key XOR 0x36, then the message
  Sha256State outer;  // absorbed the block key XOR 0x5c
};

// hmac_sha256_init: keys both contexts with key_len bytes of key. A key of
// more than 64 bytes is replaced by its SHA-256 digest. The key block and
// the context that hashed a long key are wiped before returning. Every
// context is set up with cpu, the processor features its caller detected
// (scrypt/cpu_features.h), which choose the SHA-256 compression form.
void hmac_sha256_init(HmacSha256State* st, const uint8_t* key, uint32_t key_len,
                      CpuFeatures cpu);

// hmac_sha256_update: absorbs len bytes of data into the inner context.
void hmac_sha256_update(HmacSha256State* st, const uint8_t* data, uint32_t len);

// hmac_sha256_finish: writes the 32-byte MAC, then wipes the whole state
// (both contexts and the inner digest); key it again before reuse.
void hmac_sha256_finish(HmacSha256State* st, uint8_t mac[32]);

#endif  // VARDHASH_SCRYPT_HMAC_SHA256_H
