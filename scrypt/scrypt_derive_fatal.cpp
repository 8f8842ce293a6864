// scrypt_derive: the engine as the program calls it. The program has no
// way on after a failed derivation, so a failure ends the process here,
// with the engine's own message; the library returns the status instead.
#include "scrypt/fatal.h"
#include "scrypt/scrypt.h"

void scrypt_derive(const uint8_t* password, uint32_t password_len,
                   const uint8_t* salt, uint32_t salt_len, uint32_t N,
                   uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len) {
  const ScryptStatus status =
      scrypt_try_derive(password, password_len, salt, salt_len, N, r, p, out, out_len);
  if (status != ScryptStatus::Ok) fatal(scrypt_status_message(status));
}
