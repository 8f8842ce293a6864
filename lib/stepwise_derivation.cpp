// The library's stepwise form: vardhash_begin, vardhash_next_run,
// vardhash_end. The derivation lives in one heap block of its own, with
// the copy of the password it derives from; its table travels with it
// from run to run (core/chain.h), so its runs may be made on any thread.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/chain.h"
#include "core/leftover_scrub.h"
#include "lib/first_use.h"
#include "lib/request.h"
#include "lib/romix_choice.h"
#include "platform/library_platform.h"
#include "scrypt/secure_zero.h"
#include "vardhash.h"

struct vardhash_derivation {
  Chain chain;
  uint64_t frequency;      // the counter's ticks per second, read at the start
  uint64_t elapsed_ticks;  // from the start to the end of the last run made
  bool finished;           // the last run has been made
  // The password's copy follows the record in the same block.
};

namespace {

uint8_t* password_copy(vardhash_derivation* derivation) {
  return reinterpret_cast<uint8_t*>(derivation + 1);
}

int begin_derivation(vardhash_derivation** derivation, const void* password,
                     size_t password_len, const uint8_t* salt, ChainLimit limit,
                     bool by_count) {
  if (derivation == nullptr) return VARDHASH_ERROR_NULL_POINTER;
  *derivation = nullptr;
  Request request;
  int status = check_request(password, password_len, salt, limit, by_count, &request);
  if (status == VARDHASH_OK) status = library_self_test();
  if (status != VARDHASH_OK) return status;
  // Any password vardhash_derive takes is taken here too; where the block
  // does not fit the address space (a 32-bit process), the heap cannot
  // supply it.
  const uint64_t bytes = uint64_t{sizeof(vardhash_derivation)} + request.password_len;
  if constexpr (sizeof(size_t) < sizeof(uint64_t)) {
    if (bytes > SIZE_MAX) return VARDHASH_ERROR_OUT_OF_MEMORY;
  }
  void* block = std::malloc(static_cast<size_t>(bytes));
  if (block == nullptr) return VARDHASH_ERROR_OUT_OF_MEMORY;
  auto* made = new (block) vardhash_derivation{};
  made->frequency = platform::CounterFrequency();
  std::memcpy(password_copy(made), request.password, request.password_len);
  chain_begin(&made->chain, password_copy(made), request.password_len, request.salt,
              request.limit, made->frequency);
  *derivation = made;
  return VARDHASH_OK;
}

// One run, in frames below the caller's, where scrub_leftovers reaches.
[[gnu::noinline]] int make_run(vardhash_derivation* derivation) {
  bool another = false;
  const int status = status_of(chain_next_run(&derivation->chain, library_scrypt, &another));
  if (status != VARDHASH_OK) return status;
  derivation->elapsed_ticks = chain_elapsed_ticks(&derivation->chain);
  derivation->finished = !another;
  return another ? 1 : 0;
}

}  // namespace

extern "C" {

VARDHASH_API int VARDHASH_CALL vardhash_begin(vardhash_derivation** derivation,
                                              const void* password, size_t password_len,
                                              const uint8_t* salt, uint32_t iterations) {
  return begin_derivation(derivation, password, password_len, salt, ChainLimit{iterations, 0}, true);
}

VARDHASH_API int VARDHASH_CALL vardhash_begin_timed(vardhash_derivation** derivation,
                                                    const void* password, size_t password_len,
                                                    const uint8_t* salt, uint64_t duration_ms) {
  return begin_derivation(derivation, password, password_len, salt, ChainLimit{0, duration_ms}, false);
}

VARDHASH_API int VARDHASH_CALL vardhash_next_run(vardhash_derivation* derivation) {
  if (derivation == nullptr) return VARDHASH_ERROR_NULL_POINTER;
  // The caller's time between two steps counts: a duration that passed
  // meanwhile ends the derivation here, before another run starts.
  if (!derivation->finished && !chain_may_run(&derivation->chain)) derivation->finished = true;
  if (derivation->finished) return 0;
  const int result = make_run(derivation);
  scrub_leftovers();
  return result;
}

VARDHASH_API uint32_t VARDHASH_CALL vardhash_runs(const vardhash_derivation* derivation) {
  return derivation != nullptr ? derivation->chain.runs : 0;
}

VARDHASH_API uint64_t VARDHASH_CALL vardhash_elapsed_ms(const vardhash_derivation* derivation) {
  return derivation != nullptr
             ? chain_ticks_to_ms(derivation->elapsed_ticks, derivation->frequency)
             : 0;
}

VARDHASH_API int VARDHASH_CALL vardhash_end(vardhash_derivation* derivation, uint8_t key[32],
                                            uint32_t* runs, uint64_t* elapsed_ms) {
  if (derivation == nullptr) {
    if (key != nullptr) std::memset(key, 0, DerivedKeyLength);
    if (runs != nullptr) *runs = 0;
    if (elapsed_ms != nullptr) *elapsed_ms = 0;
    return VARDHASH_ERROR_NULL_POINTER;
  }
  if (key != nullptr) std::memcpy(key, derivation->chain.accumulator, DerivedKeyLength);
  if (runs != nullptr) *runs = vardhash_runs(derivation);
  if (elapsed_ms != nullptr) *elapsed_ms = vardhash_elapsed_ms(derivation);
  // The password's copy, then the record with the chain.
  secure_zero(password_copy(derivation), derivation->chain.password_len);
  chain_wipe(&derivation->chain);
  secure_zero(derivation, sizeof *derivation);
  std::free(derivation);
  return VARDHASH_OK;
}

}  // extern "C"
