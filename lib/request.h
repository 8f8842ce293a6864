// What every derivation of the library's interface is given, checked once
// for all of its forms: the password, the salt and the bound of the runs.
#ifndef VARDHASH_LIB_REQUEST_H
#define VARDHASH_LIB_REQUEST_H

#include <cstddef>
#include <cstdint>

#include "core/chain.h"

struct Request {
  const uint8_t* password;  // never null: an empty password points at a static byte
  uint32_t password_len;
  const uint8_t* salt;      // DerivedKeyLength bytes, or null for none
  ChainLimit limit;
};

// check_request: fills *request from the caller's arguments and returns
// VARDHASH_OK, or the status of the first thing wrong with them, in this
// order: a null password with a length (VARDHASH_ERROR_NULL_POINTER), a
// password too long for the engine's 32-bit lengths, a limit of 0 runs
// and 0 milliseconds (VARDHASH_ERROR_ZERO_ITERATIONS when iterations
// were asked for, else VARDHASH_ERROR_ZERO_DURATION). It checks the
// arguments alone: each entry point runs the library's self-test
// (lib/first_use.h) itself, after a sound request.
int check_request(const void* password, size_t password_len, const uint8_t* salt,
                  ChainLimit limit, bool by_count, Request* request);

// The library's status for an engine failure (out of memory, in effect:
// the fixed cost never makes any other).
int status_of(ScryptStatus status);

#endif  // VARDHASH_LIB_REQUEST_H
