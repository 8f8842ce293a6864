// This engine as compare_scrypt's contenders: scrypt_derive with the
// routine that select_romix picks, and scrypt_derive forced onto each
// routine this build and processor can run.
#ifndef VARDHASH_BENCH_COMPARE_ENGINE_H
#define VARDHASH_BENCH_COMPARE_ENGINE_H

#include <vector>

#include "bench/compare_chain.h"

// The engine contenders' names in the table.
inline constexpr const char* kSelectedName = "vardhash selected";
inline constexpr const char* kPortableName = "vardhash portable";

// engine_contenders: the selected routine first, then each forced one.
std::vector<Contender> engine_contenders();

#endif  // VARDHASH_BENCH_COMPARE_ENGINE_H
