// The timing by which the page chooses the faster of its two modules: the
// module's ROMix at the derivation's block size over a short table (an
// eighth of a run), called again and again for a given time, and the least
// time of one call, given as a whole run's. Short calls make the least a
// call that no other work on the machine interrupted more likely; the
// interface repeats the timing, the modules taking turns (see
// web/interface.js). A browser's clock may count whole milliseconds only:
// the least of many calls reads each module's time alike.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "derive/iterated_derivation.h"
#include "scrypt/region.h"
#include "web/engine/web_romix.h"

namespace {

// An eighth of the run's table: 2 MiB.
constexpr uint32_t TimingCostN = CostN / 8;

}  // namespace

extern "C" {

// Milliseconds of one run's ROMix (cost CostN) at this module's speed: the
// least time of the calls of cost TimingCostN made over at least min_ms
// milliseconds (at least one call), times CostN / TimingCostN. Where a
// call reads 0 ms (a clock coarser than a call), the calls' mean time
// instead. Infinity when the memory cannot be had: a module that cannot
// time itself is not chosen.
EMSCRIPTEN_KEEPALIVE double vardhash_time_romix(double min_ms) {
  const uint64_t block_bytes = 128 * uint64_t{BlockSizeR};
  AlignedRegion table, work;
  if (region_alloc(region_bytes(TimingCostN, block_bytes), &table) != ScryptStatus::Ok)
    return std::numeric_limits<double>::infinity();
  if (region_alloc(2 * block_bytes, &work) != ScryptStatus::Ok) {
    region_free(table);
    return std::numeric_limits<double>::infinity();
  }
  std::memset(work.Aligned, 0, 2 * block_bytes);
  const RomixRoutine romix = WebRomix();

  double least = std::numeric_limits<double>::infinity();
  uint32_t calls = 0;
  const double start = emscripten_get_now();
  double before = start;
  double now = start;
  do {
    romix(work.Aligned, work.Aligned + block_bytes, table.Aligned, TimingCostN, BlockSizeR);
    ++calls;
    now = emscripten_get_now();
    least = std::min(least, now - before);
    before = now;
  } while (now - start < min_ms);

  region_free(table);
  region_free(work);
  const double call_ms = least > 0 ? least : (now - start) / calls;
  return call_ms * (CostN / TimingCostN);
}

}  // extern "C"
