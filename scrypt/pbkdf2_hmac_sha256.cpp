#include "scrypt/pbkdf2_hmac_sha256.h"

#include <cstring>

#include "scrypt/endian.h"
#include "scrypt/hmac_sha256.h"
#include "scrypt/secure_zero.h"

void pbkdf2_hmac_sha256(const uint8_t* password, uint32_t password_len,
                        const uint8_t* salt, uint32_t salt_len,
                        uint64_t rounds, uint8_t* out, uint32_t out_len, CpuFeatures cpu) {
  // The password is keyed and the salt absorbed once per call; every MAC
  // below starts from a copy of one of these two states.
  HmacSha256State hmac_pw;
  hmac_sha256_init(&hmac_pw, password, password_len, cpu);
  HmacSha256State hmac_pw_salt = hmac_pw;
  hmac_sha256_update(&hmac_pw_salt, salt, salt_len);

  // Written so that an out_len near 2^32 cannot wrap the rounding up.
  const uint32_t block_count = out_len / 32 + (out_len % 32 != 0 ? 1 : 0);
  uint8_t ti[32];
  uint8_t u[32];
  uint32_t remaining = out_len;
  for (uint32_t i = 1; i <= block_count; ++i) {
    // U_1 = HMAC(password, salt || INT(i))
    uint8_t be[4];
    store32_be(be, i);
    HmacSha256State work = hmac_pw_salt;
    hmac_sha256_update(&work, be, sizeof be);
    hmac_sha256_finish(&work, ti);
    std::memcpy(u, ti, sizeof u);

    // U_j = HMAC(password, U_{j-1}), T_i = U_1 xor ... xor U_rounds.
    // Counting from 1 makes a round count of 0 behave as 1.
    for (uint64_t j = 1; j < rounds; ++j) {
      work = hmac_pw;
      hmac_sha256_update(&work, u, sizeof u);
      hmac_sha256_finish(&work, u);
      for (int k = 0; k < 32; ++k) ti[k] = static_cast<uint8_t>(ti[k] ^ u[k]);
    }

    const uint32_t take = remaining < 32 ? remaining : 32;
    std::memcpy(out, ti, take);
    out += take;
    remaining -= take;
  }

  secure_zero(ti, sizeof ti);
  secure_zero(u, sizeof u);
  secure_zero(&hmac_pw, sizeof hmac_pw);
  secure_zero(&hmac_pw_salt, sizeof hmac_pw_salt);
}
