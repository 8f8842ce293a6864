// A stand-in of the engine for the tests of the chain of runs: the real
// engine with RFC 7914's smallest cost (N = 16, r = 1, p = 1: a 2 KiB
// table, kSmallTableRequest bytes with its alignment slack, instead of the
// derivation's 16 MiB), noting before each run the size of the block the
// calling thread keeps for it.
#ifndef VARDHASH_TESTS_SUPPORT_SMALL_TABLE_ENGINE_H
#define VARDHASH_TESTS_SUPPORT_SMALL_TABLE_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scrypt/region.h"
#include "scrypt/scrypt.h"

inline constexpr size_t kSmallTableRequest = 16 * 128 + 63;

// What SmallTableEngine saw kept before each of its runs; a test clears it.
inline std::vector<size_t> kept_before_run;

inline ScryptStatus SmallTableEngine(const uint8_t* password, uint32_t password_len,
                                     const uint8_t* salt, uint32_t salt_len, uint32_t, uint32_t,
                                     uint32_t, uint8_t* out, uint32_t out_len) {
  kept_before_run.push_back(region_kept_bytes());
  return scrypt_try_derive(password, password_len, salt, salt_len, 16, 1, 1, out, out_len);
}

#endif  // VARDHASH_TESTS_SUPPORT_SMALL_TABLE_ENGINE_H
