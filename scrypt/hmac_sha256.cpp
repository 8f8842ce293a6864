#include "scrypt/hmac_sha256.h"

#include <cstring>

#include "scrypt/secure_zero.h"

namespace {

// Puts the key into the 64-byte block of RFC 2104: the key itself, zero
// padded, or the digest of a key longer than one block. The context that
// hashes a long key ends up holding key bytes and is wiped here.
void load_key_block(uint8_t pad[64], const uint8_t* key, uint32_t key_len, CpuFeatures cpu) {
  std::memset(pad, 0, 64);
  if (key_len > 64) {
    Sha256State key_hash;
    sha256_init(&key_hash, cpu);
    sha256_update(&key_hash, key, key_len);
    sha256_finish(&key_hash, pad);
    secure_zero(&key_hash, sizeof key_hash);
  } else if (key_len > 0) {
    std::memcpy(pad, key, key_len);
  }
}

void xor_block(uint8_t pad[64], uint8_t value) {
  for (int i = 0; i < 64; ++i) pad[i] = static_cast<uint8_t>(pad[i] ^ value);
}

}  // namespace

void hmac_sha256_init(HmacSha256State* st, const uint8_t* key, uint32_t key_len,
                      CpuFeatures cpu) {
  uint8_t pad[64];
  load_key_block(pad, key, key_len, cpu);
  sha256_init(&st->inner, cpu);
  sha256_init(&st->outer, cpu);
  xor_block(pad, 0x36);
  sha256_update(&st->inner, pad, 64);
  xor_block(pad, 0x36 ^ 0x5c);  // key XOR 0x36 becomes key XOR 0x5c
  sha256_update(&st->outer, pad, 64);
  secure_zero(pad, sizeof pad);
}

void hmac_sha256_update(HmacSha256State* st, const uint8_t* data, uint32_t len) {
  sha256_update(&st->inner, data, len);
}

void hmac_sha256_finish(HmacSha256State* st, uint8_t mac[32]) {
  uint8_t inner_hash[32];
  sha256_finish(&st->inner, inner_hash);
  sha256_update(&st->outer, inner_hash, sizeof inner_hash);
  sha256_finish(&st->outer, mac);
  secure_zero(inner_hash, sizeof inner_hash);
  secure_zero(st, sizeof *st);
}
