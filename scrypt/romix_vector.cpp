// The vector ROMix: the shared ROMix loop with the vector layout's
// word-order step and a BlockMix whose Salsa20/8 core runs on four lanes
// (scrypt/salsa20_8_lanes.h). This file holds the SSE2 form, built with
// SSE2 enabled (-msse2 on 32-bit x86), and the choice among the forms;
// nothing here runs unless romix_for saw HasSSE2.
#include "scrypt/romix_vector.h"

#if VARDHASH_CPU_X86

#include <cstddef>
#include <type_traits>

#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8_lanes.h"

void blockmix_vector(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  blockmix_with_state<LaneState<RotateByShifts>>(out, in, mix, r);
}

void romix_vector(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_vector>(B, Y, V, N, r);
}

VectorForm vector_form_for(CpuFeatures features) {
  return (features & HasAVX512VL) != 0 ? VectorForm::Avx512 : VectorForm::Sse2;
}

RomixRoutine romix_vector_form(VectorForm form) {
  switch (form) {
    case VectorForm::Avx512: return romix_vector_avx512;
    case VectorForm::Sse2: break;
  }
  return romix_vector;
}

const char* vector_form_name(VectorForm form) {
  switch (form) {
    case VectorForm::Avx512: return "avx512";
    case VectorForm::Sse2: break;
  }
  return "sse2";
}

static_assert(std::is_same_v<decltype(&romix_vector), RomixRoutine>);

#endif  // VARDHASH_CPU_X86
