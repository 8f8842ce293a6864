/*
 * Checks a caller's arguments once for every entry point: check_request rejects them in a fixed
 * order or fills a Request, and status_of folds every engine failure into out of memory.
 */
#include "lib/request.h"

#include <limits>

#include "vardhash.h"

namespace {

// What an empty password given as null points at: the engine reads no
// byte of it.
constexpr uint8_t NoPassword[1] = {0};

}  // namespace

int check_request(const void* password, size_t password_len, const uint8_t* salt,
                  ChainLimit limit, bool by_count, Request* request) {
  if (password == nullptr && password_len != 0) return VARDHASH_ERROR_NULL_POINTER;
  if (uint64_t{password_len} > std::numeric_limits<uint32_t>::max())
    return VARDHASH_ERROR_PASSWORD_TOO_LONG;
  // Only the field of the chosen mode is checked, so a count of 5 with duration_ms 0 passes.
  if (by_count && limit.runs == 0) return VARDHASH_ERROR_ZERO_ITERATIONS;
  if (!by_count && limit.duration_ms == 0) return VARDHASH_ERROR_ZERO_DURATION;
  request->password = password != nullptr ? static_cast<const uint8_t*>(password) : NoPassword;
  request->password_len = static_cast<uint32_t>(password_len);
  request->salt = salt;
  request->limit = limit;
  return VARDHASH_OK;
}

int status_of(ScryptStatus status) {
  return status == ScryptStatus::Ok ? VARDHASH_OK : VARDHASH_ERROR_OUT_OF_MEMORY;
}
