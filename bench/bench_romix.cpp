// The ROMix pieces of each routine: the Salsa20/8 core in the routine's own
// form, BlockMix with and without the table entry, and one ROMix with the
// derivation's N = 512 and r = 256 (one iteration's memory-hard work).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/compare_floor.h"
#include "scrypt/cpu_features.h"
#include "scrypt/region.h"
#include "scrypt/romix.h"
#include "scrypt/romix_loop.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_vector.h"

namespace {

constexpr uint32_t kN = 512;
constexpr uint32_t kR = 256;
constexpr size_t kBlockBytes = 128 * kR;

// A 64-byte aligned buffer, as the engine's regions are.
struct AlignedBuffer {
  explicit AlignedBuffer(size_t bytes)
      : data(static_cast<uint8_t*>(std::aligned_alloc(64, bytes)), std::free) {
    for (size_t i = 0; i < bytes; ++i) data.get()[i] = static_cast<uint8_t>(i * 131 + 7);
  }
  std::unique_ptr<uint8_t, decltype(&std::free)> data;
  uint8_t* get() const { return data.get(); }
};

void BM_Salsa20_8Core(benchmark::State& state, FloorRun floor) {
  for (auto _ : state) benchmark::DoNotOptimize(floor(1024));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}

void BM_BlockMix(benchmark::State& state, BlockMixRoutine blockmix, bool with_mix) {
  AlignedBuffer in(kBlockBytes), mix(kBlockBytes), out(kBlockBytes);
  for (auto _ : state) {
    blockmix(out.get(), in.get(), with_mix ? mix.get() : nullptr, kR);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBlockBytes));
}

// The table comes from the engine's own allocator, as in a derivation, so
// with its page policy (2 MiB pages where the system offers them).
void BM_Romix(benchmark::State& state, RomixRoutine romix) {
  AlignedBuffer block(kBlockBytes), scratch(kBlockBytes);
  const AlignedRegion table = region_alloc_or_empty(uint64_t{kN} * kBlockBytes);
  for (auto _ : state) {
    romix(block.get(), scratch.get(), table.Aligned, kN, kR);
    benchmark::DoNotOptimize(block.get());
  }
  region_free(table);
}

// A piece of each routine, registered under the routine's name.
struct RoutinePieces {
  const char* name;
  FloorRun core;
  BlockMixRoutine blockmix;
  RomixRoutine romix;
};

// The routines this processor runs: portable, and each vector form up to
// the widest here.
std::vector<RoutinePieces> pieces_here() {
  std::vector<RoutinePieces> pieces{{"portable", floor_portable, blockmix_portable, romix_portable}};
#if VARDHASH_CPU_X86
  pieces.push_back({"vector/sse2", floor_vector_sse2, blockmix_vector, romix_vector});
  if (vector_form_for(detect_cpu_features()) == VectorForm::Avx512)
    pieces.push_back(
        {"vector/avx512", floor_vector_avx512, blockmix_vector_avx512, romix_vector_avx512});
#endif
  return pieces;
}

[[maybe_unused]] const bool registered = [] {
  for (const RoutinePieces& p : pieces_here()) {
    const std::string name = p.name;
    benchmark::RegisterBenchmark(("BM_Salsa20_8Core/" + name).c_str(), BM_Salsa20_8Core, p.core);
    benchmark::RegisterBenchmark(("BM_BlockMix/" + name).c_str(), BM_BlockMix, p.blockmix, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_BlockMixWithEntry/" + name).c_str(), BM_BlockMix,
                                 p.blockmix, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_Romix/" + name).c_str(), BM_Romix, p.romix)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
