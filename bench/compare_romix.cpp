/*
 * Times ROMix routines by themselves: romix_routines_alone lists the portable routine plus, on
 * x86, every vector form numbered from 0 up to the widest the detected processor supports, and
 * run_romix_alone calls any of them repeatedly on one table and work region shared by all calls.
 */
#include "bench/compare_romix.h"

#include "bench/compare_chain.h"
#include "scrypt/cpu_features.h"
#include "scrypt/region.h"
#include "scrypt/romix_portable.h"
#include "scrypt/romix_vector.h"

namespace {

// The regions of one ROMix, held for the whole run as one derivation holds
// them for a call.
struct RomixRegions {
  RomixRegions()
      : table(region_alloc_or_empty(uint64_t{kChainN} * kBlockBytes)),
        work(region_alloc_or_empty(2 * kBlockBytes)) {
    // Fills work's first block with a fixed pattern, so every process starts its calls from the
    // same input.
    for (uint32_t i = 0; i < kBlockBytes; ++i) work.Aligned[i] = static_cast<uint8_t>(i * 7 + 1);
  }
  ~RomixRegions() {
    region_free(table);
    region_free(work);
  }
  RomixRegions(const RomixRegions&) = delete;
  RomixRegions& operator=(const RomixRegions&) = delete;

  // One scrypt block of 128·r bytes; table holds N of them and work holds two.
  static constexpr uint32_t kBlockBytes = 128 * kChainR;
  AlignedRegion table;
  AlignedRegion work;
};

}  // namespace

std::vector<RomixAlone> romix_routines_alone() {
  std::vector<RomixAlone> routines{{"romix portable", "portable", romix_portable}};
#if VARDHASH_CPU_X86
  const auto widest = static_cast<int>(vector_form_for(detect_cpu_features()));
  for (int form = 0; form <= widest; ++form) {
    const auto vector_form = static_cast<VectorForm>(form);
    const std::string floor = std::string("vector/") + vector_form_name(vector_form);
    routines.push_back({"romix " + floor, floor, romix_vector_form(vector_form)});
  }
#endif
  return routines;
}

void run_romix_alone(RomixRoutine routine, uint32_t count) {
  // Static, so the allocation happens only on the first call and no later timed call pays it.
  static RomixRegions regions;
  uint8_t* const block = regions.work.Aligned + RomixRegions::kBlockBytes;
  for (uint32_t i = 0; i < count; ++i)
    routine(block, regions.work.Aligned, regions.table.Aligned, kChainN, kChainR);
}
