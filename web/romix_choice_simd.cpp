// The SIMD module: the engine's four-lane vector ROMix (the shared ROMix
// loop and the lane state of scrypt/salsa20_8_lanes.h), its SSE2
// intrinsics compiled by emscripten into WebAssembly SIMD (-msimd128
// -msse2). Every SSE2 operation the lanes use (aligned 128-bit moves, add,
// xor, shifts, the 32-bit shuffle) has a one-instruction SIMD counterpart.
#include <cstddef>
#include <cstring>

#include "scrypt/romix_loop.h"
#include "scrypt/salsa20_8_lanes.h"
#include "web/web_romix.h"

namespace {

// The vector layout of scrypt/romix_vector.h: the six word swaps between
// the natural order and the layout in which lane 0 holds the diagonal.
// Positions 0, 6, 8 and 14 stay, so the ROMix index word is read alike in
// both orders; the step is its own inverse. (The x86 build's word-order
// step is compiled for x86 alone; this is the same step for this target.)
constexpr size_t kSwaps[6][2] = {{1, 5}, {2, 10}, {3, 15}, {4, 12}, {7, 11}, {9, 13}};

void word_order_lanes(uint8_t* block, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    uint8_t* const sub_block = block + kLaneSubBlockBytes * k;
    for (const auto& swap : kSwaps) {
      uint8_t a[4], b[4];
      std::memcpy(a, sub_block + 4 * swap[0], 4);
      std::memcpy(b, sub_block + 4 * swap[1], 4);
      std::memcpy(sub_block + 4 * swap[0], b, 4);
      std::memcpy(sub_block + 4 * swap[1], a, 4);
    }
  }
}

void blockmix_lanes(uint8_t* out, const uint8_t* in, const uint8_t* mix, uint32_t r) {
  blockmix_with_state<LaneState<RotateByShifts>>(out, in, mix, r);
}

void romix_simd128(uint8_t* B, uint8_t* Y, uint8_t* V, uint32_t N, uint32_t r) {
  romix_loop<word_order_lanes, blockmix_lanes>(B, Y, V, N, r);
}

}  // namespace

RomixRoutine WebRomix() { return romix_simd128; }
const char* WebRomixName() { return "simd128"; }
