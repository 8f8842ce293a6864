/*
 * Adapts the library's C interface to compare_scrypt: a contender that derives the whole chain in
 * one vardhash_derive call, a timed self-test, and the loaded version string.
 */
#include "bench/compare_library.h"

#include <vardhash.h>

namespace {

// Any status other than VARDHASH_OK marks the run failed.
bool derive_whole_chain(uint32_t K, ChainKey& key) {
  // No salt: the chain's first salt is empty, as the program's is.
  return vardhash_derive(kChainPassword.data(), kChainPassword.size(), nullptr, K, key.data()) ==
         VARDHASH_OK;
}

}  // namespace

Contender library_contender() {
  return Contender{.name = kLibraryName,
                   .kind = ContenderKind::Library,
                   .link = nullptr,
                   .whole = derive_whole_chain,
                   .floor_name = {}};
}

Span library_first_use(bool* passed) {
  const Stopwatch watch;
  *passed = vardhash_self_test() == VARDHASH_OK;
  return watch.elapsed();
}

const char* library_version() { return vardhash_version(); }
