// The floor of each ROMix routine: the time of the 524,288 dependent
// Salsa20/8 cores of one iteration (N = 512, r = 256: 2·N BlockMix calls of
// 2r cores each) in that routine's own core code, on one state that never
// leaves the processor's first-level cache: no table, no block traffic. A
// ROMix routine cannot beat its floor; its ratio to it is what its memory
// traffic, XORs and stores cost on top.
#ifndef VARDHASH_BENCH_COMPARE_FLOOR_H
#define VARDHASH_BENCH_COMPARE_FLOOR_H

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kCoresPerIteration = 2 * 512 * 2 * 256;

// FloorRun(cores): runs cores dependent Salsa20/8 cores and returns a word
// of the final state, so that none of the work can be dropped.
using FloorRun = uint32_t (*)(uint32_t cores);

struct Floor {
  std::string name;
  FloorRun run;
};

// The floors of the core forms this build has and this processor runs.
std::vector<Floor> floors_here();

// One per core form; each lives in a file built with the same flags as
// the engine file whose core it times.
uint32_t floor_portable(uint32_t cores);
uint32_t floor_vector_sse2(uint32_t cores);
uint32_t floor_vector_avx512(uint32_t cores);
// The browser build's SIMD module's core (bench/wasm_bench.cpp).
uint32_t floor_vector_simd128(uint32_t cores);

#endif  // VARDHASH_BENCH_COMPARE_FLOOR_H
