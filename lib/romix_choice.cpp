#include "lib/romix_choice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/chain.h"
#include "platform/library_platform.h"
#include "scrypt/cpu_features.h"
#include "scrypt/region.h"
#include "scrypt/romix_selection_seam.h"
#include "scrypt/select_romix.h"

namespace {

// The measurement's table: an eighth of a run's, 2 MiB, at the run's block
// size. Short calls make the least of them one that nothing else on the
// machine interrupted more likely.
constexpr uint32_t TimingCostN = CostN / 8;

// Calls of each routine, in turns; the first turn also brings the table
// into memory and is not counted.
constexpr int TimingTurns = 4;

// The routine library_scrypt runs; null until the first use has chosen.
std::atomic<RomixRoutine> library_routine{nullptr};

// The thread's work (platform::ThreadWorkNow) in one ROMix call of
// routine over table and work: on a busy machine, the time the call lost
// to other threads is no part of it.
uint64_t time_one_call(RomixRoutine routine, const AlignedRegion& table,
                       const AlignedRegion& work, uint32_t block_bytes) {
  const uint64_t before = platform::ThreadWorkNow();
  routine(work.Aligned, work.Aligned + block_bytes, table.Aligned, TimingCostN, BlockSizeR);
  return platform::ThreadWorkNow() - before;
}

}  // namespace

RomixRoutine fastest_romix_here() {
  const RomixRoutines candidates = romix_routines_here();
  const RomixRoutine rule = romix_for(detect_cpu_features());
  if (candidates.count < 2) return rule;

  const uint32_t block_bytes = 128 * BlockSizeR;
  AlignedRegion table, work;
  if (region_alloc(region_bytes(TimingCostN, block_bytes), &table) != ScryptStatus::Ok)
    return nullptr;
  if (region_alloc(region_bytes(2, block_bytes), &work) != ScryptStatus::Ok) {
    region_free(table);
    region_release_kept();
    return nullptr;
  }
  // The block mixed is no secret: zeros, and what the calls make of them.
  std::memset(work.Aligned, 0, 2 * size_t{block_bytes});

  uint64_t least[2] = {std::numeric_limits<uint64_t>::max(),
                       std::numeric_limits<uint64_t>::max()};
  for (int turn = 0; turn < TimingTurns; ++turn) {
    for (size_t i = 0; i < candidates.count; ++i) {
      const uint64_t ticks = time_one_call(candidates.routines[i], table, work, block_bytes);
      if (turn > 0) least[i] = std::min(least[i], ticks);
    }
  }
  // Nothing of the measurement stays kept on the calling thread.
  region_free(table);
  region_free(work);
  region_release_kept();
  // The program's rule unless another form is plainly faster.
  const size_t other = candidates.routines[0] == rule ? 1 : 0;
  return least[other] < least[1 - other] ? candidates.routines[other] : rule;
}

void set_library_romix(RomixRoutine routine) {
  library_routine.store(routine, std::memory_order_release);
}

RomixRoutine library_romix() { return library_routine.load(std::memory_order_acquire); }

ScryptStatus library_scrypt(const uint8_t* password, uint32_t password_len,
                            const uint8_t* salt, uint32_t salt_len, uint32_t N, uint32_t r,
                            uint32_t p, uint8_t* out, uint32_t out_len) {
  const RomixRoutine routine = library_romix();
  if (routine == nullptr)
    return scrypt_try_derive(password, password_len, salt, salt_len, N, r, p, out, out_len);
  return scrypt_try_derive_using(routine, password, password_len, salt, salt_len, N, r, p, out,
                                 out_len);
}
