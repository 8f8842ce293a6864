// PBKDF2 with HMAC-SHA256 as its pseudorandom function (RFC 8018 5.2).
#ifndef VARDHASH_SCRYPT_PBKDF2_HMAC_SHA256_H
#define VARDHASH_SCRYPT_PBKDF2_HMAC_SHA256_H

#include <cstdint>

#include "scrypt/cpu_features.h"

// pbkdf2_hmac_sha256: writes out_len bytes of PBKDF2-HMAC-SHA256(password,
// salt, rounds) to out; nothing is written past out_len. The password is
// the HMAC key. The salt is absorbed once, before the first byte of out is
// written, so out may be the very buffer that holds the salt. Any other
// overlap between out and password or salt is not allowed.
//
// rounds must be at least 1 by RFC 8018; a count of 0 is treated as 1
// rather than counting down through 2^64 rounds.
//
// cpu is the processor's features as its caller detected them; they choose
// the SHA-256 compression form, which changes the speed and never the bytes.
//
// Wipes the keyed HMAC states and the block values before returning.
void pbkdf2_hmac_sha256(const uint8_t* password, uint32_t password_len,
                        const uint8_t* salt, uint32_t salt_len,
                        uint64_t rounds, uint8_t* out, uint32_t out_len, CpuFeatures cpu);

#endif  // VARDHASH_SCRYPT_PBKDF2_HMAC_SHA256_H
