#include "scrypt/region.h"

#include <cstddef>
#include <cstdlib>
#include <utility>

#include "scrypt/fatal.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Every iteration of the derivation allocates a 16 MiB table and releases
// it before it returns. A C runtime that hands a block that large to the
// system, and takes it back on free, makes every call fault the table's
// 4,096 pages in afresh, each one zeroed by the system first. So released
// regions wait in the process for the next call, in one of two ways:
//   - glibc's heap keeps them itself once it is told to (keep_regions_warm);
//   - every other C runtime (the Windows ones among them, whose heap gives
//     every block beyond a size well below the table's its own virtual
//     memory and releases it on free) has its largest released region wait
//     in a slot of this file (KeptBlock) for the next request of the same
//     size.
// Nothing is wiped here: what a region held is the caller's to wipe before
// it releases the region, as scrypt_derive does with its work region.
#if defined(__GLIBC__)
constexpr bool kHeapKeepsRegions = true;
#else
constexpr bool kHeapKeepsRegions = false;
#endif

// glibc serves a block as large as the table with a fresh mmap by default
// (always on 32-bit x86, where the mmap threshold cannot rise above
// 512 KiB; on 64-bit until its sliding threshold has risen past the
// table). Served from the main heap instead and kept there on free, the
// table's pages stay mapped from one call to the next. Set once per
// process, before the first region.
void keep_regions_warm() {
#if defined(__GLIBC__)
  // What the heap may keep at its top after a free: a table of the iterated
  // derivation and its work region with room to spare.
  constexpr int kKeptHeapBytes = 64 * 1024 * 1024;
  static const bool configured = [] {
    mallopt(M_MMAP_MAX, 0);  // no mmap for large blocks (glibc still falls
                             // back to it when the heap cannot grow)
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
    return true;
  }();
  static_cast<void>(configured);
#endif
}

// KeptBlock: a released heap block, whole, as region_free was given it.
// One slot is enough for the derivation: a call's largest region is its
// table, which the next call asks for again at the same size. The slot
// holds at most the latest call's largest region: a request of another
// size releases it first. It takes no lock: the engine runs on one thread
// (the program has only one), so no two calls meet here.
struct KeptBlock {
  uint8_t* base = nullptr;
  std::size_t bytes = 0;
};
KeptBlock kept_block;

// take_block: a heap block of the given size, the kept one when it fits
// exactly; null when the heap has none.
uint8_t* take_block(std::size_t bytes) {
  if (!kHeapKeepsRegions && kept_block.base != nullptr) {
    const KeptBlock kept = std::exchange(kept_block, KeptBlock{});
    if (kept.bytes == bytes) return kept.base;
    std::free(kept.base);
  }
  return static_cast<uint8_t*>(std::malloc(bytes));
}

// give_back_block: the block waits in the slot when it is at least as large
// as the one there (which then goes back to the heap), or goes back itself.
void give_back_block(uint8_t* base, std::size_t bytes) {
  if (!kHeapKeepsRegions && bytes >= kept_block.bytes) {
    std::free(std::exchange(kept_block, KeptBlock{base, bytes}).base);
    return;
  }
  std::free(base);
}

// ROMix reads the table in 32 KiB blocks at random, so with 4 KiB pages
// nearly every block costs address-translation misses, and under a
// hypervisor each miss is a two-level page walk. So the kernel is asked for
// 2 MiB pages over the table (before its first touch; later calls only
// repeat the hint), which brings the ROMix closer to its floor, the time of
// its Salsa20/8 cores alone: bench/compare_scrypt shows the ratio of each
// ROMix to its floor. Only the whole 2 MiB pages inside the block are
// named, so nothing outside it changes; a kernel that does not offer them
// ignores the hint, and so does the engine.
void prefer_large_pages(uint8_t* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t start = (first + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (first + size) & ~(kLargePage - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  static_cast<void>(block);
  static_cast<void>(size);
#endif
}

}  // namespace

AlignedRegion region_alloc(uint64_t size) {
  // Compared before the 63 bytes are added, so that no size can wrap.
  if (size > kRegionMaxSize)
    fatal("scrypt: not enough address space on this CPU to allocate required memory");
  keep_regions_warm();
  const auto total = static_cast<std::size_t>(size + 63);
  uint8_t* const base = take_block(total);
  if (base == nullptr) fatal("scrypt: out of memory");
  prefer_large_pages(base, total);
  // Advance within the block rather than round an integer and convert it
  // back, so Aligned stays a pointer into the heap block.
  const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 64;
  const std::size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  return AlignedRegion{base, base + offset, total};
}

void region_free(AlignedRegion region) { give_back_block(region.Base, region.BlockBytes); }
