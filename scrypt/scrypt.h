// scrypt (RFC 7914): the one entry point of the engine.
#ifndef VARDHASH_SCRYPT_SCRYPT_H
#define VARDHASH_SCRYPT_SCRYPT_H

#include <cstdint>

// scrypt_derive: writes out_len bytes of scrypt(password, salt, N, r, p) to
// out. password_len and salt_len may be 0. out may be the very buffer that
// holds the salt: the salt is consumed before out is written. Never returns
// a failure: an allocation that cannot be had ends the process through
// fatal_handler with a message beginning "scrypt: " and exit code 1.
void scrypt_derive(const uint8_t* password, uint32_t password_len,
                   const uint8_t* salt, uint32_t salt_len, uint32_t N,
                   uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len);

#endif  // VARDHASH_SCRYPT_SCRYPT_H
