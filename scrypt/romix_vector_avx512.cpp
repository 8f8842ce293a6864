// The vector ROMix in its AVX-512 form: the SSE2 form's algorithm, layout
// and bytes (scrypt/salsa20_8_lanes.h) on the same 128-bit lanes, with
// AVX-512VL's single-instruction rotate (vprold) in place of two shifts and
// an XOR. That takes a step of the quarter-round from four dependent
// instructions to three; the core is a chain of such steps, so this form
// runs about a third faster. Built with its own target flags; runs only
// where romix_for saw HasAVX512VL: the processor offers AVX-512F and
// AVX-512VL and the system saves their registers.
#include "scrypt/romix_vector.h"

#if VARDHASH_CPU_X86

#if !(defined(__AVX512F__) && defined(__AVX512VL__))
#error "romix_vector_avx512.cpp must be built with its target flags"
#endif

#include <type_traits>

#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8_lanes.h"

void blockmix_vector_avx512(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  blockmix_with_state<LaneState<RotateAvx512>>(out, in, mix, r);
}

void romix_vector_avx512(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_vector_avx512>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_vector_avx512), RomixRoutine>);

#endif  // VARDHASH_CPU_X86
