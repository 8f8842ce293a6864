// vardhash-bench: compare_scrypt's floors and ROMix alone in the browser
// build, for web/tests/speed.js, which times each call in the page. Form 0
// is the portable module's ROMix and core, form 1 the SIMD module's; each
// is compiled with its module's flags, so the page can set each engine
// against its own floor and against the native ROMix on the same machine.
#include <emscripten/emscripten.h>

#include <cstdint>

#include "bench/compare_floor.h"
#include "bench/compare_romix.h"
#include "scrypt/romix_portable.h"
#include "web/engine/web_romix.h"

extern "C" {

// bench_floor(form, iterations): the Salsa20/8 cores of that many
// iterations (at most 8,191) in the form's core; returns a word of the
// state, so that none of the work can be dropped.
EMSCRIPTEN_KEEPALIVE uint32_t bench_floor(uint32_t form, uint32_t iterations) {
  const uint32_t cores = kCoresPerIteration * iterations;
  return form == 1 ? floor_vector_simd128(cores) : floor_portable(cores);
}

// bench_romix(form, iterations): that many ROMix calls of the form's
// routine with the derivation's N and r, on one table, as a chain makes them.
EMSCRIPTEN_KEEPALIVE void bench_romix(uint32_t form, uint32_t iterations) {
  run_romix_alone(form == 1 ? WebRomix() : romix_portable, iterations);
}

}  // extern "C"
