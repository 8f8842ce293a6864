// The vector ROMix in its avx form: the SSE2 form's instructions in VEX encoding (three operands: no register copies), for processors with AVX.
// Same algorithm, layout and bytes as the SSE2 form (scrypt/salsa20_8_lanes.h).
// Built with its own target flags; runs only when romix_vector has seen
// the processor offer them.
#include "scrypt/romix_vector.h"

#if VARDHASH_CPU_X86

#if !(defined(__AVX__))
#error "romix_vector_avx.cpp must be built with its target flags"
#endif

#include <type_traits>

#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8_lanes.h"

void blockmix_vector_avx(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  blockmix_lanes_any<RotateByShifts>(out, in, mix, r);
}

void romix_vector_avx(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_vector_avx>(B, Y, V, N, r);
}

static_assert(std::is_same_v<decltype(&romix_vector_avx), RomixRoutine>);

#endif  // VARDHASH_CPU_X86
