// scrypt (RFC 7914): the one entry point of the engine.
#ifndef VARDHASH_SCRYPT_SCRYPT_H
#define VARDHASH_SCRYPT_SCRYPT_H

#include <cstdint>

// scrypt_derive: writes out_len bytes of scrypt(password, salt, N, r, p)
// (RFC 7914 section 6) to out. password_len and salt_len may be 0, and the
// pointers need no alignment. out may be the very buffer that holds the
// salt: the salt is consumed before out is written; no other overlap is
// allowed. An RFC 7914 result needs N a power of two above 1 and p >= 1;
// p = 0 runs no ROMix and yields PBKDF2-HMAC-SHA256(password, "", 1).
//
// Memory: a table of N·128·r bytes and a work region of (p + 1)·128·r
// bytes. The work region (Y and the blocks X) is wiped before the call
// returns. The table is not wiped: it waits for the next call on the same
// thread, which takes it when it asks for a table of the same size (see
// scrypt_release_kept_region); the work region goes back to the heap.
//
// Never returns a failure. It ends the process through fatal_handler, with
// exit code 1 and a message beginning "scrypt: ", when N or r is 0, when
// either region plus its 63 bytes of alignment slack would exceed
// 0xFFFFFFFF bytes (on every build, so that all builds accept the same
// parameters), or when the heap cannot supply a region.
void scrypt_derive(const uint8_t* password, uint32_t password_len,
                   const uint8_t* salt, uint32_t salt_len, uint32_t N,
                   uint32_t r, uint32_t p, uint8_t* out, uint32_t out_len);

// scrypt_release_kept_region: wipes and releases the region kept for the
// next call on the calling thread (the last call's table, whose first block
// is derived from the password by one PBKDF2 pass); does nothing when none
// is kept. A derivation calls it after its last run, so that nothing of it
// outlives it. The region of a thread that ends is released so too.
void scrypt_release_kept_region();

#endif  // VARDHASH_SCRYPT_SCRYPT_H
