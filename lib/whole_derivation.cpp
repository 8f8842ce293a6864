// The library's one-call forms: vardhash_derive (a run count) and
// vardhash_derive_timed (a duration, with a callback that may stop it).
// Both run the whole chain on the calling thread, in a frame of its own
// that scrub_leftovers overwrites before they return.
#include <cstring>

#include "core/chain.h"
#include "core/leftover_scrub.h"
#include "lib/first_use.h"
#include "lib/request.h"
#include "lib/romix_choice.h"
#include "platform/library_platform.h"
#include "vardhash.h"

namespace {

// What a whole derivation gives back besides the key.
struct WholeResult {
  uint32_t runs;
  uint64_t elapsed_ms;
};

// Runs the chain of request to its end, or until progress stops it, and
// writes its key. Never inlined, so that every secret it holds lies in
// frames below its caller's, where scrub_leftovers reaches.
[[gnu::noinline]] int run_whole_chain(const Request& request,
                                      vardhash_progress_callback progress, void* context,
                                      uint8_t* key, WholeResult* result) {
  const uint64_t frequency = platform::CounterFrequency();
  Chain chain;
  chain_begin(&chain, request.password, request.password_len, request.salt, request.limit,
              frequency);
  bool another = true;
  int status = VARDHASH_OK;
  while (another) {
    status = status_of(chain_next_run(&chain, library_scrypt, &another));
    if (status != VARDHASH_OK) break;
    if (progress == nullptr) continue;
    if (progress(context, chain.runs,
                 chain_ticks_to_ms(chain_elapsed_ticks(&chain), frequency)) != 0)
      break;
    // The callback's time counts: whether another run starts is decided
    // again after it returns.
    another = another && chain_may_run(&chain);
  }
  if (status == VARDHASH_OK) {
    result->elapsed_ms = chain_ticks_to_ms(chain_elapsed_ticks(&chain), frequency);
    result->runs = chain.runs;
    std::memcpy(key, chain.accumulator, DerivedKeyLength);
  }
  chain_wipe(&chain);
  return status;
}

// The checks, the derivation and the scrub, common to both forms.
int derive_whole(const void* password, size_t password_len, const uint8_t* salt,
                ChainLimit limit, bool by_count, vardhash_progress_callback progress,
                void* context, uint8_t* key, uint32_t* runs, uint64_t* elapsed_ms) {
  if (runs != nullptr) *runs = 0;
  if (elapsed_ms != nullptr) *elapsed_ms = 0;
  if (key == nullptr) return VARDHASH_ERROR_NULL_POINTER;
  // The key stays all zero unless the derivation succeeds; it may be the
  // salt's buffer, which the chain has copied before the key is written.
  Request request;
  int status = check_request(password, password_len, salt, limit, by_count, &request);
  if (status == VARDHASH_OK) status = library_self_test();
  if (status != VARDHASH_OK) {
    std::memset(key, 0, DerivedKeyLength);
    return status;
  }
  WholeResult result{0, 0};
  status = run_whole_chain(request, progress, context, key, &result);
  scrub_leftovers();
  if (status != VARDHASH_OK) {
    std::memset(key, 0, DerivedKeyLength);
    return status;
  }
  if (runs != nullptr) *runs = result.runs;
  if (elapsed_ms != nullptr) *elapsed_ms = result.elapsed_ms;
  return VARDHASH_OK;
}

}  // namespace

extern "C" {

VARDHASH_API int VARDHASH_CALL vardhash_derive(const void* password, size_t password_len,
                                               const uint8_t* salt, uint32_t iterations,
                                               uint8_t key[32]) {
  return derive_whole(password, password_len, salt, ChainLimit{iterations, 0}, true, nullptr,
                     nullptr, key, nullptr, nullptr);
}

VARDHASH_API int VARDHASH_CALL vardhash_derive_timed(const void* password, size_t password_len,
                                                     const uint8_t* salt, uint64_t duration_ms,
                                                     vardhash_progress_callback progress,
                                                     void* context, uint8_t key[32],
                                                     uint32_t* runs, uint64_t* elapsed_ms) {
  return derive_whole(password, password_len, salt, ChainLimit{0, duration_ms}, false, progress,
                     context, key, runs, elapsed_ms);
}

}  // extern "C"
