// The SIMD module: the engine's four-lane vector ROMix (the shared ROMix
// loop and the lane state of scrypt/salsa20_8_lanes.h), its SSE2
// intrinsics compiled by emscripten into WebAssembly SIMD (-msimd128
// -msse2). Every SSE2 operation the lanes use (aligned 128-bit moves, add,
// xor, shifts, the 32-bit shuffle) has a one-instruction SIMD counterpart.
#include <cstddef>

#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8_lanes.h"
#include "scrypt/word_order_vector.h"
#include "web/engine/web_romix.h"

namespace {

void blockmix_lanes(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  blockmix_with_state<LaneState<RotateByShifts>>(out, in, mix, r);
}

void romix_simd128(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_vector, blockmix_lanes>(B, Y, V, N, r);
}

}  // namespace

RomixRoutine WebRomix() { return romix_simd128; }
const char* WebRomixName() { return "simd128"; }
