#include "scrypt/region.h"

#include <cstddef>
#include <cstdlib>

#include "scrypt/fatal.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// What the heap may keep at its top after a free: a table of the iterated
// derivation and its work region with room to spare.
constexpr int kKeptHeapBytes = 64 * 1024 * 1024;

// Every iteration of the derivation allocates and frees a 16 MiB table.
// glibc serves a block that large with a fresh mmap by default (always on
// 32-bit x86, where the mmap threshold cannot rise above 512 KiB; on 64-bit
// until its sliding threshold has risen past the table), so each call would
// fault the table's 4,096 pages in afresh and have the kernel zero them.
// Served from the main heap instead and kept there on free, the table's
// pages stay mapped from one call to the next. Set once per process, before
// the first region; other C runtimes keep their own policy.
void keep_regions_warm() {
#if defined(__GLIBC__)
  static const bool configured = [] {
    mallopt(M_MMAP_MAX, 0);  // no mmap for large blocks (glibc still falls
                             // back to it when the heap cannot grow)
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
    return true;
  }();
  static_cast<void>(configured);
#endif
}

// ROMix reads the table in 32 KiB blocks at random, so with 4 KiB pages
// nearly every block costs address-translation misses, and under a
// hypervisor each miss is a two-level page walk. Asking the kernel for
// 2 MiB pages over the table (before its first touch; later calls only
// repeat the hint) took the ROMix from about 1.07 to 1.03 times its pure
// compute time in our measurements. Only the whole 2 MiB pages inside the
// block are named, so nothing outside it changes; a kernel that does not
// offer them ignores the hint, and so does the engine.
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
  auto* base = static_cast<uint8_t*>(std::malloc(total));
  if (base == nullptr) fatal("scrypt: out of memory");
  prefer_large_pages(base, total);
  // Advance within the block rather than round an integer and convert it
  // back, so Aligned stays a pointer into the heap block.
  const auto misalignment = reinterpret_cast<std::uintptr_t>(base) % 64;
  const std::size_t offset = misalignment == 0 ? 0 : 64 - misalignment;
  return AlignedRegion{base, base + offset};
}

void region_free(AlignedRegion region) { std::free(region.Base); }
